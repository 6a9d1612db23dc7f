#pragma once

// How long the window thread is held up, measured two ways:
// - the longest single event it handles (a queued delivery, a paint, a timer): the
//   program's own work, with the thread's CPU time in that event beside it;
// - the longest gap between ticks of a 5 ms heartbeat timer: what a user feels, but
//   on a shared or virtual machine it also counts the moments the machine itself
//   gives the process no processor. idleGapMs() measures those moments alone, with
//   nothing running, so the reader can tell the two apart.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <ctime>

namespace bench {

inline double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct LongestEvent {
    double wallMs = 0;
    double cpuMs = 0; // the window thread's CPU time within that event
    int type = 0;     // its QEvent::Type
};

// The application, timing every event it hands out on the window thread while
// watching() is on; nested events count as part of the outermost one.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    void watch(bool on) {
        watching_ = on;
        if (on)
            longest_ = {};
    }
    const LongestEvent &longest() const { return longest_; }

    bool notify(QObject *receiver, QEvent *event) override {
        if (depth_ > 0 || !watching_) {
            ++depth_;
            const bool done = QApplication::notify(receiver, event);
            --depth_;
            return done;
        }
        const int type = event->type(); // the event may be gone when notify returns
        QElapsedTimer wall;
        wall.start();
        const double cpu = threadCpuMs();
        ++depth_;
        const bool done = QApplication::notify(receiver, event);
        --depth_;
        const double ms = static_cast<double>(wall.nsecsElapsed()) / 1e6;
        if (ms > longest_.wallMs)
            longest_ = {ms, threadCpuMs() - cpu, type};
        return done;
    }

private:
    int depth_ = 0;
    bool watching_ = false;
    LongestEvent longest_;
};

// A 5 ms heartbeat; longestGapMs() is the largest gap between two ticks beyond the
// period itself.
class Heartbeat {
public:
    Heartbeat() {
        beat_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&beat_, &QTimer::timeout, [this] {
            const double gap = static_cast<double>(since_.nsecsElapsed()) / 1e6 - kPeriodMs;
            longest_ = std::max(longest_, gap);
            since_.restart();
        });
    }
    void start() {
        longest_ = 0;
        since_.start();
        beat_.start(kPeriodMs);
    }
    void stop() { beat_.stop(); }
    double longestGapMs() const { return longest_; }

private:
    static constexpr int kPeriodMs = 5;
    QTimer beat_;
    QElapsedTimer since_;
    double longest_ = 0;
};

// The heartbeat's longest gap over `ms` with nothing else to do.
inline double idleGapMs(int ms) {
    Heartbeat heartbeat;
    heartbeat.start();
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    heartbeat.stop();
    return heartbeat.longestGapMs();
}

} // namespace bench
