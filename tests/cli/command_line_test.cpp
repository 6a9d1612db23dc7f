// What tolvera-cli makes of its arguments: what each command takes, and a
// one-line message for every mistake.
#include "cli/command_line.h"

#include <gtest/gtest.h>

using namespace tolvera;
using namespace tolvera::cli;

namespace {

// This is a thin wrapper so the tables below stay short.
Parsed parse(const QStringList &arguments) {
    return parseCommandLine(arguments);
}

TEST(CommandLine, ReadsEachCommandWithItsOptionsAnywhere) {
    // Global options may come before the command or after the sites, and both "--jobs=2" and
    // separate-value forms are accepted.
    const Parsed overview = parse({"--format", "json", "overview", "a.example.com", "b.example.com",
                                   "--jobs=2", "-q", "--no-history"});
    ASSERT_EQ(overview.what, Parsed::What::Run) << overview.mistake.toStdString();
    EXPECT_EQ(overview.request.command, Command::Overview);
    EXPECT_EQ(overview.request.sites, (QStringList{"a.example.com", "b.example.com"}));
    EXPECT_EQ(overview.request.format, Format::Json);
    EXPECT_EQ(overview.request.jobs, 2);
    EXPECT_TRUE(overview.request.quiet);
    EXPECT_TRUE(overview.request.noHistory);

    const Parsed keyword = parse({"keyword", " shop.example.com ", "陶瓷 茶具", "-o", "out.csv"});
    ASSERT_EQ(keyword.what, Parsed::What::Run);
    EXPECT_EQ(keyword.request.sites, QStringList{"shop.example.com"}); // trimmed as the box is
    EXPECT_EQ(keyword.request.keyword, "陶瓷 茶具");
    EXPECT_EQ(keyword.request.output, "out.csv");

    // A "-" names standard input as the batch file. The endpoint's trailing slash is dropped
    // because request paths are appended to it.
    const Parsed batch = parse({"batch", "-", "--endpoint", "EP_BAIDU=http://127.0.0.1:8080/"});
    ASSERT_EQ(batch.what, Parsed::What::Run);
    EXPECT_EQ(batch.request.batchFile, "-");
    ASSERT_EQ(batch.request.endpoints.size(), 1u);
    EXPECT_EQ(batch.request.endpoints[0].first, EP_BAIDU);
    EXPECT_EQ(batch.request.endpoints[0].second, "http://127.0.0.1:8080"); // paths follow

    const Parsed history = parse({"history", "shop.example.com", "--figure", "CQ_BAIDU_SITE",
                                  "--since", "2026-11-01", "--store", "/tmp/h.sqlite"});
    ASSERT_EQ(history.what, Parsed::What::Run);
    EXPECT_EQ(history.request.figure, figureOf(CQ_BAIDU_SITE));
    EXPECT_EQ(history.request.since, QDate(2026, 11, 1));
    EXPECT_EQ(history.request.store, "/tmp/h.sqlite");

    // Pruning takes the whole store: no site.
    const Parsed prune = parse({"history", "--prune", "--store", "/tmp/h.sqlite"});
    ASSERT_EQ(prune.what, Parsed::What::Run) << prune.mistake.toStdString();
    EXPECT_TRUE(prune.request.prune);
    EXPECT_TRUE(prune.request.sites.isEmpty());
    // The earlier history parse had no --prune, so prune defaults to false.
    EXPECT_FALSE(history.request.prune);

    // After "--" a site may begin with a dash.
    const Parsed dashed = parse({"audit", "--", "-odd.example.com"});
    ASSERT_EQ(dashed.what, Parsed::What::Run);
    EXPECT_EQ(dashed.request.sites, QStringList{"-odd.example.com"});
}

TEST(CommandLine, HelpAndVersionWinOverEverythingElse) {
    // Help and version are reported even when a command or other arguments are present.
    EXPECT_EQ(parse({"--help"}).what, Parsed::What::Help);
    const Parsed commandHelp = parse({"batch", "--help"});
    EXPECT_EQ(commandHelp.what, Parsed::What::Help);
    EXPECT_EQ(commandHelp.command, Command::Batch);
    EXPECT_EQ(parse({"overview", "--version"}).what, Parsed::What::Version);
    // The batch file's limits are named where a user looks for them.
    for (const char *limit : {"1 MiB", "100000", "64 MiB"})
        EXPECT_TRUE(usageText(Command::Batch).contains(limit)) << limit;
    // Every command's usage has examples.
    for (const Command command :
         {Command::Overview, Command::Keyword, Command::Audit, Command::Batch, Command::History})
        EXPECT_TRUE(usageText(command).contains("例子")) << commandName(command).toStdString();
}

TEST(CommandLine, EveryMistakeIsNamedInOneLine) {
    struct Case {
        QStringList arguments;
        const char *named; // the message names this
    };
    // Each case pairs bad arguments with a substring the message must contain. They cover missing
    // or unknown commands, sites and options, bad values, endpoints with a wrong name, scheme or
    // host, options that clash with prune or history, and control characters.
    const Case cases[] = {
        {{}, "缺少命令"},
        {{"frobnicate", "x"}, "frobnicate"},
        {{"overview", "--colour", "x"}, "--colour"},
        {{"overview"}, "缺少网址"},
        {{"overview", "  "}, "网址是空的"},
        {{"keyword", "shop.example.com"}, "缺少关键字"},
        {{"audit", "a.example.com", "b.example.com"}, "b.example.com"},
        {{"batch"}, "缺少网址列表文件"},
        {{"overview", "x", "--format", "xml"}, "xml"},
        {{"overview", "x", "--format"}, "--format"},
        {{"overview", "x", "--jobs", "0"}, "--jobs"},
        {{"overview", "x", "--jobs", "many"}, "many"},
        {{"overview", "x", "--endpoint", "EP_BING=http://x"}, "EP_BING"},
        {{"overview", "x", "--endpoint", "EP_BAIDU"}, "EP_BAIDU"},
        {{"overview", "x", "--endpoint", "EP_BAIDU=ftp://mirror"}, "ftp://mirror"},
        {{"overview", "x", "--endpoint", "EP_BAIDU=file:///etc/passwd"}, "file:///etc/passwd"},
        {{"overview", "x", "--endpoint", "EP_BAIDU=http://"}, "http://"},
        {{"history", "x", "--figure", "no_such_key"}, "no_such_key"},
        {{"history", "x", "--since", "01.11.2026"}, "01.11.2026"},
        {{"history", "x", "--no-history"}, "--no-history"},
        {{"history", "--prune", "--figure", "CQ_BAIDU_SITE"}, "--figure"},
        {{"history", "--prune", "--since", "2026-11-01"}, "--since"},
        {{"history", "shop.example.com", "--prune"}, "shop.example.com"},
        {{"overview", "x", "--prune"}, "--prune"},
        {{"keyword", "x", "y", "--jobs", "2"}, "--jobs"},
        {{"overview", "x", "--quiet=yes"}, "--quiet"},
        // A control character is named by its code: as itself it would act on the terminal.
        {{"overview", "a.example.com", "b\x1b]0;x\x07.example.com"},
         "第 2 个网址里有控制字符 U+001B"},
        {{"keyword", "shop.example.com", "tea\x01"}, "关键字里有控制字符 U+0001"},
        {{"keyword", "shop.example.com", "green\ttea"}, "U+0009"},
        {{"audit", "shop\x7f.example.com"}, "U+007F"},
        {{"history", "shop.example.com\u0085"}, "U+0085"},
    };
    // Every case must be a Mistake whose message names the culprit. The message must fit on one
    // line and contain no ESC, so it cannot act on the terminal that shows it.
    for (const Case &c : cases) {
        const Parsed parsed = parse(c.arguments);
        const std::string arguments = c.arguments.join(' ').toStdString();
        ASSERT_EQ(parsed.what, Parsed::What::Mistake) << arguments;
        EXPECT_TRUE(parsed.mistake.contains(QString::fromUtf8(c.named)))
            << arguments << ": " << parsed.mistake.toStdString();
        EXPECT_FALSE(parsed.mistake.contains('\n')) << arguments;
        EXPECT_FALSE(parsed.mistake.contains('\x1b')) << arguments;
    }
}

} // namespace
