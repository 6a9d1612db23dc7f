// What tolvera-cli reads before it asks anything: an endless or hostile batch list is a
// usage error naming its line, reached in little memory, and so is a control character
// in a site or keyword, in the list or on the command line.
#include "cli_process.h"
#include "measured_child.h"
#include "simulated_web.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <pthread.h>
#include <thread>
#include <unistd.h>

using namespace tolvera;
using namespace tolvera::test;

namespace {

// Room for the program and its libraries, far below what reading an endless list whole
// would take: a program that tries dies of it rather than taking the machine.
constexpr rlim_t kAddressSpace = rlim_t(512) << 20;
constexpr long kFewMiB = 8 * 1024;

// A batch list on standard input: a file, or a pipe fed one text again and again
// until the reader goes, as `yes x |` does.
class ListInput {
public:
    static std::unique_ptr<ListInput> file(const QString &path) {
        auto input = std::unique_ptr<ListInput>(new ListInput);
        input->readEnd_ = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
        return input;
    }
    static std::unique_ptr<ListInput> endless(const QByteArray &text) {
        auto input = std::unique_ptr<ListInput>(new ListInput);
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return input;
        input->readEnd_ = ends[0];
        input->writer_ = std::thread([writeEnd = ends[1], text] {
            // The reader's going is a failed write here, not a signal to the whole test.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            QByteArray piece;
            while (piece.size() < 64 * 1024)
                piece += text;
            while (::write(writeEnd, piece.constData(), std::size_t(piece.size())) > 0) {
            }
            ::close(writeEnd);
        });
        return input;
    }
    ~ListInput() {
        closeHere();
        if (writer_.joinable())
            writer_.join();
    }
    ListInput(const ListInput &) = delete;
    ListInput &operator=(const ListInput &) = delete;

    int descriptor() const { return readEnd_; }
    // Once the child holds its own copy: the writer then sees the child go.
    void closeHere() {
        if (readEnd_ >= 0)
            ::close(readEnd_);
        readEnd_ = -1;
    }

private:
    ListInput() = default;
    int readEnd_ = -1;
    std::thread writer_;
};

class BatchInput : public ::testing::Test {
protected:
    // A list read by mistake would be asked of the simulated web, never of the internet.
    fakeweb::SimulatedWeb web;
    QTemporaryDir home;

    MeasuredRun batch(ListInput &input) {
        MeasuredChild child(
            TOLVERA_CLI, QStringList{"batch", "-", "--no-history"} << fakeweb::endpointArguments(),
            home.path(), input.descriptor(), kMemoryMeasurable ? kAddressSpace : RLIM_INFINITY);
        input.closeHere();
        return child.finish();
    }
    QString listFile(const QByteArray &bytes) {
        const QString path = home.filePath(QStringLiteral("list%1.txt").arg(files_++));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

private:
    int files_ = 0;
};

TEST_F(BatchInput, AnEndlessOrHostileListIsAUsageErrorNamingItsLineInLittleMemory) {
    // What the program takes to find the fault in a list of one short line.
    const auto shortList = ListInput::file(listFile("shop.example.com 陶瓷\n"));
    const MeasuredRun reference = batch(*shortList);
    ASSERT_EQ(reference.code, 2) << reference.err.toStdString();
    ASSERT_TRUE(reference.err.contains("第 1 行")) << reference.err.toStdString();

    struct Case {
        const char *what;
        std::function<std::unique_ptr<ListInput>()> input;
        QString named;
        long mostMoreKiB; // above the reference
    };
    const Case cases[] = {
        {"/dev/zero", [] { return ListInput::file("/dev/zero"); }, "第 1 行超过了每行 1 MiB 的上限",
         kFewMiB},
        {"a file of NUL bytes",
         [this] { return ListInput::file(listFile(QByteArray(4 << 20, '\0'))); },
         "第 1 行超过了每行 1 MiB 的上限", kFewMiB},
        {"a NUL line",
         [this] {
             return ListInput::file(
                 listFile("ok.example.com\n" + QByteArray(100, '\0') + "\nnext.example.com\n"));
         },
         "第 2 行的网址里有控制字符 U+0000", kFewMiB},
        {"yes x |", [] { return ListInput::endless("x\n"); },
         "第 100001 行超出了 100000 个网址的上限", 4 * kFewMiB},
        {"endless comments", [] { return ListInput::endless("# not a site yet\n"); },
         QStringLiteral("第 %1 行处超过了整个列表 64 MiB 的上限").arg((64 << 20) / 17 + 1),
         kFewMiB},
    };
    for (const Case &c : cases) {
        const auto input = c.input();
        ASSERT_GE(input->descriptor(), 0) << c.what;
        const MeasuredRun run = batch(*input);
        EXPECT_TRUE(run.ended) << c.what;
        EXPECT_EQ(run.code, 2) << c.what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.section('\n', 0, 0).contains(c.named))
            << c.what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("用法")) << c.what;
        EXPECT_TRUE(web.server(EP_BAIDU).requests().empty()) << c.what << ": nothing is asked";
        if (kMemoryMeasurable) {
            EXPECT_LE(run.peakKiB - reference.peakKiB, c.mostMoreKiB)
                << c.what << ": " << run.peakKiB << " KiB against " << reference.peakKiB;
        }
    }
}

TEST_F(BatchInput, AControlCharacterIsNamedByItsCodeNeverPrinted) {
    const QString site = QString::fromStdString(web.siteAddress("shop.localhost"));
    const QByteArray escape = "\x1b]0;PWNED\x07";
    struct Case {
        const char *what;
        QStringList arguments;
        QByteArray list; // standard input
        const char *named;
    };
    const Case cases[] = {
        {"a site in the list",
         {"batch", "-"},
         site.toUtf8() + "\nevil" + escape + ".localhost\n",
         "网址列表第 2 行的网址里有控制字符 U+001B"},
        {"a keyword in the list",
         {"batch", "-"},
         site.toUtf8() + "\t茶" + escape + "\n",
         "网址列表第 1 行的关键字里有控制字符 U+001B"},
        {"a site argument",
         {"overview", site, "evil" + QString::fromUtf8(escape) + ".localhost"},
         {},
         "第 2 个网址里有控制字符 U+001B"},
        {"a keyword argument",
         {"keyword", site, "茶" + QString::fromUtf8(escape)},
         {},
         "关键字里有控制字符 U+001B"},
    };
    for (const Case &c : cases) {
        const CliRun run =
            runCli(QStringList(c.arguments) << "--no-history" << fakeweb::endpointArguments(),
                   home.path(), c.list);
        EXPECT_EQ(run.code, 2) << c.what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.what;
        EXPECT_TRUE(run.err.section('\n', 0, 0).contains(c.named))
            << c.what << ": " << run.err.toStdString();
        EXPECT_FALSE(run.err.contains('\x1b')) << c.what;
        EXPECT_TRUE(web.server(EP_BAIDU).requests().empty()) << c.what << ": nothing is asked";
    }
}

} // namespace
