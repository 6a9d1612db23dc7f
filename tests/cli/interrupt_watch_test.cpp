// The signal watch borrows the program's actions and gives them back as it found them.
#include "cli/interrupt_watch.h"

#include <QCoreApplication>
#include <csignal>
#include <gtest/gtest.h>
#include <vector>

using namespace tolvera::cli;

namespace {

// Written only from a signal handler, hence volatile sig_atomic_t; it must stay 0, because the
// caller's handler should never run during the test.
volatile sig_atomic_t caughtByTheCaller = 0;
void callersHandler(int) {
    caughtByTheCaller = 1;
}

using Handler = void (*)(int);

// With a null new action, sigaction only reads the current disposition without changing it.
Handler actionOf(int signal) {
    struct sigaction now = {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

void setAction(int signal, Handler handler) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// The three dispositions found at the start are saved and put back at the end, so later tests in
// this process see the actions they started with.
TEST(InterruptWatch, GivesBackTheActionsItFoundAndKeepsAnIgnoredSignalIgnored) {
    int argc = 1;
    char name[] = "interrupt_watch_test";
    char *argv[] = {name, nullptr};
    const QCoreApplication app(argc, argv);
    struct sigaction before[3] = {};
    const int watched[3] = {SIGINT, SIGTERM, SIGHUP};
    for (int i = 0; i < 3; ++i)
        sigaction(watched[i], nullptr, &before[i]);
    setAction(SIGINT, callersHandler);
    setAction(SIGTERM, callersHandler);
    // An ignored SIGHUP must stay ignored while the watch is alive; the check just below confirms
    // the watch did not take it over.
    setAction(SIGHUP, SIG_IGN); // as nohup starts a program

    {
        std::vector<int> heard;
        InterruptWatch watch([&heard](int signal) { heard.push_back(signal); });
        EXPECT_EQ(actionOf(SIGHUP), SIG_IGN);
        EXPECT_NE(actionOf(SIGTERM), callersHandler);
        // takeArrived delivers the raised signal to the callback; the caller's handler does not
        // run, so caughtByTheCaller stays 0.
        raise(SIGTERM);
        watch.takeArrived();
        EXPECT_EQ(heard, std::vector<int>{SIGTERM});
        // After one signal the watch still holds SIGINT; only after the second do both signals
        // return to the caller's handler.
        EXPECT_NE(actionOf(SIGINT), callersHandler) << "the first signal is not the last";
        raise(SIGINT);
        watch.takeArrived();
        EXPECT_EQ(heard, (std::vector<int>{SIGTERM, SIGINT}));
        // After the second, a third meets the actions found: here the caller's own.
        EXPECT_EQ(actionOf(SIGINT), callersHandler);
        EXPECT_EQ(actionOf(SIGTERM), callersHandler);
        EXPECT_EQ(caughtByTheCaller, 0);
    }
    EXPECT_EQ(actionOf(SIGINT), callersHandler);
    EXPECT_EQ(actionOf(SIGTERM), callersHandler);
    EXPECT_EQ(actionOf(SIGHUP), SIG_IGN);

    // Restores the dispositions saved before the test, including whatever SIGHUP had before it was
    // set to SIG_IGN.
    for (int i = 0; i < 3; ++i)
        sigaction(watched[i], &before[i], nullptr);
}

} // namespace
