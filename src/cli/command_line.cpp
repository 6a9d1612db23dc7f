/*
 * Turns the arguments after the program's name into a Parsed that asks for help, the version, a
 * run, or reports a mistake. A Reader walks the arguments once. The first word that is not an
 * option names the command, and later words are kept as positional arguments. Options may appear
 * anywhere and are found in the option table, then applied to the Request by takeOption. Once the
 * walk is over, help is chosen before version, a command is required, and checkArguments checks
 * the options and positional arguments against that command. Usage texts for each command are also
 * kept here; the batch text takes its figures from kBatchLimits.
 */
#include "cli/command_line.h"

#include "cli/batch_file.h"
#include "cli/typed_text.h"

#include <QUrl>
#include <array>
#include <tuple>

namespace tolvera::cli {

namespace {

// A command's name on the command line and the number of positional arguments it takes.
struct CommandInfo {
    Command command;
    const char *name;
    int leastArguments;
    int mostArguments; // -1: any number
};
// History allows one positional argument, but with --prune, --list or --keys, checkArguments
// returns before the count is checked and refuses any site.
constexpr std::array<CommandInfo, 5> kCommands = {{
    {Command::Overview, "overview", 1, -1},
    {Command::Keyword, "keyword", 2, 2},
    {Command::Audit, "audit", 1, 1},
    {Command::Batch, "batch", 1, 1},
    {Command::History, "history", 1, 1}, // none with --prune
}};

// Linear search by exact name; a null result makes read() report the word as an unknown command.
const CommandInfo *commandNamed(const QString &name) {
    for (const CommandInfo &info : kCommands)
        if (name == QLatin1String(info.name))
            return &info;
    return nullptr;
}

// Each Command value is in the table, so the fallback to the first entry is reached only by a
// value that is missing from it.
const CommandInfo &infoOf(Command command) {
    for (const CommandInfo &info : kCommands)
        if (info.command == command)
            return info;
    return kCommands[0];
}

// The options, and the commands that take each; an empty list: every command.
struct OptionInfo {
    const char *name;
    const char *shortName;
    bool takesValue;
    std::vector<Command> commands;
};
// A function-local static, built on the first call and shared by every later lookup.
const std::vector<OptionInfo> &options() {
    static const std::vector<OptionInfo> table = {
        {"--format", "", true, {}},
        {"--output", "-o", true, {}},
        {"--quiet", "-q", false, {}},
        {"--no-history",
         "",
         false,
         {Command::Overview, Command::Keyword, Command::Audit, Command::Batch}},
        {"--store", "", true, {}},
        {"--endpoint",
         "",
         true,
         {Command::Overview, Command::Keyword, Command::Audit, Command::Batch}},
        {"--jobs", "-j", true, {Command::Overview, Command::Batch}},
        {"--figure", "", true, {Command::History}},
        {"--since", "", true, {Command::History}},
        {"--prune", "", false, {Command::History}},
        {"--list", "", false, {Command::History}},
        {"--keys", "", false, {Command::History}},
        {"--help", "-h", false, {}},
        {"--version", "", false, {}},
    };
    return table;
}

// An option with no short form has an empty shortName, so it is matched only by its long name.
const OptionInfo *optionNamed(const QString &name) {
    for (const OptionInfo &info : options())
        if (name == QLatin1String(info.name) ||
            (*info.shortName && name == QLatin1String(info.shortName)))
            return &info;
    return nullptr;
}

// An empty commands list accepts every command; otherwise the command must be in the list.
bool takenBy(const OptionInfo &option, Command command) {
    return option.commands.empty() || std::find(option.commands.begin(), option.commands.end(),
                                                command) != option.commands.end();
}

QString quoted(const QString &text) {
    return QStringLiteral("“") + text + QStringLiteral("”");
}

// An endpoint's new place: an http(s) address, without a query or a fragment; the
// request paths are appended to it, so a trailing slash goes.
std::optional<QString> endpointAddress(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty() || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return std::nullopt;
    QString address = text.trimmed();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

// Holds the state of one parse. Positional words, options seen and option values collect here
// until read() builds a Parsed from them.
class Reader {
public:
    explicit Reader(const QStringList &arguments)
        : arguments_(arguments) {}

    Parsed read();

private:
    // The command seen so far is kept, so a mistake made after the command word shows that
    // command's usage.
    Parsed mistake(const QString &message) const {
        Parsed parsed;
        parsed.what = Parsed::What::Mistake;
        parsed.mistake = message;
        parsed.command = command_;
        return parsed;
    }
    std::optional<QString> takeOption(const OptionInfo &option, const QString &value);
    std::optional<QString> checkArguments();

    const QStringList &arguments_;
    // Stays empty until the first non-option word has been matched to a command.
    std::optional<Command> command_;
    QStringList positional_;
    Request request_;
    bool help_ = false;
    bool version_ = false;
    // Each option as given, in order, so that checkArguments can refuse an option that the command
    // does not take.
    std::vector<const OptionInfo *> given_;
};

Parsed Reader::read() {
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments_.size(); ++i) {
        const QString &argument = arguments_[i];
        // Only the first "--" ends the options; every word after it, including a later "--", is
        // positional.
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is a word and not an option, so "batch -" reads standard input; the first
        // such word must name a command.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) ||
            argument == QLatin1String("-")) {
            if (command_) {
                positional_ << argument;
                continue;
            }
            const CommandInfo *info = commandNamed(argument);
            if (!info)
                return mistake(QStringLiteral("未知的命令 %1").arg(quoted(argument)));
            command_ = info->command;
            continue;
        }
        QString name = argument;
        std::optional<QString> value;
        // Only long options are split at '=': "--format=csv" gives name "--format" and value
        // "csv", while "-o=x" is looked up whole and reported as unknown.
        if (const qsizetype equals = argument.indexOf(QLatin1Char('='));
            equals > 0 && argument.startsWith(QLatin1String("--"))) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
        }
        const OptionInfo *option = optionNamed(name);
        if (!option)
            return mistake(QStringLiteral("未知的选项 %1").arg(quoted(name)));
        // The value is taken from the next argument even if that argument starts with '-': "-o -q"
        // sets the output path to "-q".
        if (option->takesValue && !value) {
            if (i + 1 >= arguments_.size())
                return mistake(QStringLiteral("选项 %1 缺少值").arg(quoted(name)));
            value = arguments_[++i];
        } else if (!option->takesValue && value) {
            return mistake(QStringLiteral("选项 %1 不带值").arg(quoted(name)));
        }
        // The option is recorded before its value is checked; a bad value ends the parse at once
        // anyway.
        given_.push_back(option);
        if (const std::optional<QString> wrong = takeOption(*option, value.value_or(QString())))
            return mistake(*wrong);
    }
    // Checked only after every argument is read, so "overview --help" shows the overview usage,
    // and a mistake earlier in the line is still reported first.
    if (help_) {
        Parsed parsed;
        parsed.what = Parsed::What::Help;
        parsed.command = command_;
        return parsed;
    }
    if (version_) {
        Parsed parsed;
        parsed.what = Parsed::What::Version;
        return parsed;
    }
    if (!command_)
        return mistake(QStringLiteral("缺少命令"));
    if (const std::optional<QString> wrong = checkArguments())
        return mistake(*wrong);
    request_.command = *command_;
    Parsed parsed;
    parsed.request = request_;
    return parsed;
}

// Applies one option to the Request. A repeated option overrides its earlier value, except
// --endpoint, which adds one entry each time. The result is an error message, or nothing.
std::optional<QString> Reader::takeOption(const OptionInfo &option, const QString &value) {
    const QLatin1String name(option.name);
    if (name == QLatin1String("--help")) {
        help_ = true;
    } else if (name == QLatin1String("--version")) {
        version_ = true;
    } else if (name == QLatin1String("--quiet")) {
        request_.quiet = true;
    } else if (name == QLatin1String("--no-history")) {
        request_.noHistory = true;
    } else if (name == QLatin1String("--format")) {
        if (value == QLatin1String("table"))
            request_.format = Format::Table;
        else if (value == QLatin1String("csv"))
            request_.format = Format::Csv;
        else if (value == QLatin1String("json"))
            request_.format = Format::Json;
        else
            return QStringLiteral("未知的格式 %1（可用 table、csv、json）").arg(quoted(value));
    } else if (name == QLatin1String("--output")) {
        if (value.isEmpty())
            return QStringLiteral("--output 需要一个文件名");
        request_.output = value;
    } else if (name == QLatin1String("--store")) {
        if (value.isEmpty())
            return QStringLiteral("--store 需要一个文件名");
        request_.store = value;
    } else if (name == QLatin1String("--jobs")) {
        bool ok = false;
        // Must parse as an integer from 1 to kMostJobs: "0", "x" and a number above the limit are
        // all refused.
        const int jobs = value.toInt(&ok);
        if (!ok || jobs < 1 || jobs > kMostJobs)
            return QStringLiteral("--jobs 应为 1 到 %1 之间的整数，而不是 %2")
                .arg(kMostJobs)
                .arg(quoted(value));
        request_.jobs = jobs;
    } else if (name == QLatin1String("--figure")) {
        request_.figure = historyFigureByKey(value);
        if (!request_.figure)
            return QStringLiteral("未知的项目键 %1（例如 CQ_BAIDU_SITE、title、pagerank、"
                                  "baidu_position）")
                .arg(quoted(value));
    } else if (name == QLatin1String("--prune")) {
        request_.prune = true;
    } else if (name == QLatin1String("--list")) {
        request_.list = true;
    } else if (name == QLatin1String("--keys")) {
        request_.keys = true;
    } else if (name == QLatin1String("--since")) {
        const QDate date = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid())
            return QStringLiteral("--since 的日期 %1 应写作 YYYY-MM-DD").arg(quoted(value));
        request_.since = date;
    } else if (name == QLatin1String("--endpoint")) {
        const qsizetype equals = value.indexOf(QLatin1Char('='));
        const QString which = value.left(equals);
        const std::optional<Endpoint> known = endpointByName(which);
        if (equals < 0 || !known)
            return QStringLiteral("未知的服务名 %1（应为 EP_BAIDU 之类，写作 NAME=URL）")
                .arg(quoted(which));
        const std::optional<QString> address = endpointAddress(value.mid(equals + 1));
        if (!address)
            return QStringLiteral("%1 的地址 %2 不是 http 或 https 地址")
                .arg(which, quoted(value.mid(equals + 1)));
        request_.endpoints.emplace_back(*known, *address);
    }
    return std::nullopt;
}

// The checks run in this order: options allowed for the command, the listing modes, --prune, the
// positional count, then the site and keyword text. The first failure is returned.
std::optional<QString> Reader::checkArguments() {
    const CommandInfo &info = infoOf(*command_);
    for (const OptionInfo *option : given_)
        if (!takenBy(*option, *command_))
            return QStringLiteral("命令 %1 不接受选项 %2")
                .arg(QLatin1String(info.name), QLatin1String(option->name));
    // The listings stand alone: a site, a figure, a day or another mode would say
    // they were something else.
    for (const auto &[on, name, what] :
         {std::tuple{request_.list, "--list", "列出历史记录中的每个网站"},
          std::tuple{request_.keys, "--keys", "列出每个项目键"}}) {
        if (!on)
            continue;
        // --list together with --keys is refused here as well.
        if (request_.figure || request_.since || request_.prune || (request_.list && request_.keys))
            return QStringLiteral("%1 %2，不能与 --figure、--since、--prune 或另一个列表同用")
                .arg(QLatin1String(name), QString::fromUtf8(what));
        if (!positional_.isEmpty())
            return QStringLiteral("%1 %2，不接受网址 %3")
                .arg(QLatin1String(name), QString::fromUtf8(what), quoted(positional_.front()));
        return std::nullopt;
    }
    if (request_.prune) {
        // The whole store: a site, a figure or a day would say it was less.
        if (request_.figure || request_.since)
            return QStringLiteral("--prune 清理整个历史记录，不能与 --figure 或 --since 同用");
        if (!positional_.isEmpty())
            return QStringLiteral("--prune 清理整个历史记录，不接受网址 %1")
                .arg(quoted(positional_.front()));
        return std::nullopt;
    }
    // "keyword site" with no second word gets its own message; batch asks for the list file, and
    // every other command asks for a site.
    if (positional_.size() < info.leastArguments)
        return *command_ == Command::Keyword && positional_.size() == 1
                   ? QStringLiteral("缺少关键字")
                   : (*command_ == Command::Batch ? QStringLiteral("缺少网址列表文件")
                                                  : QStringLiteral("缺少网址"));
    // The first surplus word is named: "audit a b" reports "b", which is at
    // positional_[mostArguments].
    if (info.mostArguments >= 0 && positional_.size() > info.mostArguments)
        return QStringLiteral("多余的参数 %1").arg(quoted(positional_[info.mostArguments]));
    // The batch path is stored as given; "-" and the file are read and checked later by readBatch.
    if (*command_ == Command::Batch) {
        request_.batchFile = positional_[0];
        return std::nullopt;
    }
    // For keyword, only the first positional argument is a site; the second is the keyword.
    const qsizetype siteArguments = *command_ == Command::Keyword ? 1 : positional_.size();
    for (qsizetype i = 0; i < siteArguments; ++i) {
        const QString site = withoutEdgeBlanks(positional_[i]);
        if (site.isEmpty())
            return QStringLiteral("网址是空的");
        // Sites are numbered from 1 in the message, so the first site is "第 1 个".
        if (const std::optional<char16_t> control = firstControl(site))
            return QStringLiteral("第 %1 个网址里有控制字符 %2")
                .arg(i + 1)
                .arg(controlName(*control));
        request_.sites << site;
    }
    if (*command_ == Command::Keyword) {
        request_.keyword = withoutEdgeBlanks(positional_[1]);
        if (request_.keyword.isEmpty())
            return QStringLiteral("关键字是空的");
        if (const std::optional<char16_t> control = firstControl(request_.keyword))
            return QStringLiteral("关键字里有控制字符 %1").arg(controlName(*control));
    }
    return std::nullopt;
}

// The general usage text, shown when no command is known; its exit-code section lists the codes in
// the order a run chooses between them.
const char kProgramUsage[] =
    "用法：tolvera-cli 命令 [参数] [选项]\n"
    "\n"
    "命令：\n"
    "  overview 网址…          查询网站概况（收录、反链、PR、排名、标题、缩略图）\n"
    "  keyword 网址 关键字     网站在百度、谷歌前 100 个结果中的位置\n"
    "  audit 网址              友情链接检查\n"
    "  batch 文件|-            按列表查询多个网站（每行一个网址，可用制表符跟一个关键字）\n"
    "  history 网址            历史记录中该网站的查询\n"
    "\n"
    "选项：\n"
    "  --format table|csv|json 输出格式（默认 table）\n"
    "  -o, --output 文件       写入文件而不是标准输出\n"
    "  -q, --quiet             不显示进度\n"
    "  --endpoint 名称=地址    让某个服务改用另一个地址（如 EP_BAIDU=http://镜像）\n"
    "  --no-history            不记入历史记录\n"
    "  --store 文件            使用另一个历史记录文件\n"
    "  -h, --help              显示帮助（命令后加 --help 看该命令的说明）\n"
    "  --version               显示版本\n"
    "\n"
    "退出码：0 全部成功；1 部分项目失败；2 用法错误；3 无法写入输出或历史记录；\n"
    "        4 什么也查询不到（没有网络，或每个服务都无法访问）；\n"
    "        130 被 Ctrl+C 中断；143 被终止（SIGTERM）；129 终端已关闭（SIGHUP）\n"
    "        同时有几种情况时，先取 130/143/129，其次依次为 3、4、1\n";

const char kOverviewUsage[] =
    "用法：tolvera-cli overview 网址… [--jobs N] [选项]\n"
    "\n"
    "查询一个或多个网站的概况：五个搜索引擎的收录和反链（含一天、一周、一月、一年内），\n"
    "Page Rank、Sogou Rank、世界排名、全国排名、网站标题和缩略图。多个网站时同时查询\n"
    "N 个（-j N 或 --jobs N，默认 4，最多 16）。\n"
    "\n"
    "例子：\n"
    "  tolvera-cli overview shop.example.com\n"
    "  tolvera-cli overview a.example.com b.example.com --format csv -o 今天.csv\n";

const char kKeywordUsage[] = "用法：tolvera-cli keyword 网址 关键字 [选项]\n"
                             "\n"
                             "查询网站在百度和谷歌前 100 个结果中的位置（0 表示不在其中）。\n"
                             "\n"
                             "例子：\n"
                             "  tolvera-cli keyword shop.example.com 陶瓷茶具\n"
                             "  tolvera-cli keyword shop.example.com \"tea set\" --format json\n";

const char kAuditUsage[] =
    "用法：tolvera-cli audit 网址 [选项]\n"
    "\n"
    "检查首页上的每个友情链接：对方的收录、PR、链接数、是否有反链、反链是否传递权重，\n"
    "以及汇总数字。\n"
    "\n"
    "例子：\n"
    "  tolvera-cli audit shop.example.com\n"
    "  tolvera-cli audit shop.example.com --format csv -o 友情链接.csv\n";

// %1 to %3 are filled in by usageText from kBatchLimits.
const char kBatchUsage[] =
    "用法：tolvera-cli batch 文件|- [--jobs N] [选项]\n"
    "\n"
    "文件为 UTF-8 文本（可带 BOM），每行一个网址；以 # 开头的行是注释，空行跳过；\n"
    "网址后可跟一个制表符和关键字，同时查询该关键字的排名。- 表示从标准输入读取。\n"
    "每行最多 %1 MiB，最多 %2 个网址，整个列表最多 %3 MiB；网址和关键字里不能有\n"
    "控制字符。列表先整个读完并检查：有一行出错就不查询任何网站（退出码 2）。\n"
    "同时查询 N 个网站（-j N 或 --jobs N，默认 4，最多 16），以免对搜索引擎造成冲击。\n"
    "\n"
    "例子：\n"
    "  tolvera-cli batch ~/.config/tolvera/sites.txt --format csv -o 每日.csv\n"
    "  printf 'shop.example.com\\t陶瓷茶具\\n' | tolvera-cli batch -\n";

const char kHistoryUsage[] =
    "用法：tolvera-cli history 网址 [--figure 键] [--since YYYY-MM-DD] [选项]\n"
    "      tolvera-cli history --prune [--store 文件]\n"
    "      tolvera-cli history --list [--store 文件]\n"
    "      tolvera-cli history --keys\n"
    "\n"
    "列出历史记录中该网站的查询（窗口和命令行的都在其中），最新的在前。\n"
    "--figure 只看一个项目，键如 CQ_BAIDU_SITE、title、pagerank、baidu_position、\n"
    "world_rank、links；--since 只看该日期以后的。\n"
    "--prune 清理整个历史记录（不带网址）：最近 400 天的查询全部保留，更早的每个网站、\n"
    "每种查询（和每个关键字）每周保留一次，每个网站最新的一次总是保留；友情链接检查的\n"
    "各行随查询一起保留或删除。删除后把空间还给磁盘，并说明删除了多少次查询、\n"
    "释放了多少空间。窗口从不清理；软件包带有每周运行一次的定时器\n"
    "tolvera-cli-prune.timer。\n"
    "--list 列出历史记录中的每个网站（不带网址）：查询次数和最近一次查询的时间。\n"
    "--keys 列出 --figure 可用的每个项目键和它的名称，收录和反链的键还写明所问的\n"
    "查询；各引擎的反链：百度 CQ_BAIDU_DOMAIN（domain: 查询）、谷歌 CQ_GOOGLE_LINK、\n"
    "雅虎 CQ_YAHOO_LINK、搜狗 CQ_SOGOU_LINK、有道 CQ_YOUDAO_LINK。\n"
    "\n"
    "例子：\n"
    "  tolvera-cli history shop.example.com --figure CQ_BAIDU_SITE --since 2026-11-01\n"
    "  tolvera-cli history shop.example.com --format json\n"
    "  tolvera-cli history --prune\n"
    "  tolvera-cli history --list --format csv\n"
    "  tolvera-cli history --keys\n";

} // namespace

// The Reader holds a reference to arguments and lives only for this call.
Parsed parseCommandLine(const QStringList &arguments) {
    return Reader(arguments).read();
}

QString usageText(std::optional<Command> command) {
    if (!command)
        return QString::fromUtf8(kProgramUsage);
    switch (*command) {
    case Command::Overview:
        return QString::fromUtf8(kOverviewUsage);
    case Command::Keyword:
        return QString::fromUtf8(kKeywordUsage);
    case Command::Audit:
        return QString::fromUtf8(kAuditUsage);
    case Command::Batch:
        // Shifting by 20 turns bytes into MiB: 1<<20 shows as 1 and 64<<20 as 64.
        return QString::fromUtf8(kBatchUsage)
            .arg(kBatchLimits.lineBytes >> 20)
            .arg(kBatchLimits.sites)
            .arg(kBatchLimits.batchBytes >> 20);
    case Command::History:
        return QString::fromUtf8(kHistoryUsage);
    }
    return QString::fromUtf8(kProgramUsage);
}

// Scopes are tried in order, so a key found in more than one scope resolves to the Site figure
// first.
std::optional<FigureId> historyFigureByKey(QStringView key) {
    for (const FigureScope scope :
         {FigureScope::Site, FigureScope::Keyword, FigureScope::AuditSummary})
        if (const std::optional<FigureId> figure = figureByKey(scope, key))
            return figure;
    return std::nullopt;
}

QString commandName(Command command) {
    return QLatin1String(infoOf(command).name);
}

} // namespace tolvera::cli
