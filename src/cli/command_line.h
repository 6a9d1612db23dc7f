#pragma once

#include "queries/endpoints.h"
#include "records/figure_id.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace tolvera::cli {

enum class Command { Overview, Keyword, Audit, Batch, History };
enum class Format { Table, Csv, Json };

// The most sites a batch asks about at once unless --jobs says otherwise: enough to
// be quick, few enough that no engine sees a flood from one address.
inline constexpr int kDefaultJobs = 4;
inline constexpr int kMostJobs = 16;

// What the command line asks for, checked: every field is usable as it stands.
struct Request {
    Command command = Command::Overview;
    QStringList sites;              // overview: one or more; keyword, audit, history: one
    QString keyword;                // keyword
    QString batchFile;              // batch: a path, or "-" for standard input
    int jobs = kDefaultJobs;        // batch, overview: sites asked about at once
    std::optional<FigureId> figure; // history --figure, found by its stable key
    std::optional<QDate> since;
    bool prune = false; // history --prune: the whole store, no site
    bool list = false;  // history --list: every site of the store, no site
    bool keys = false;  // history --keys: every figure key, no site and no store
    Format format = Format::Table;
    QString output; // empty: standard output
    bool quiet = false;
    bool noHistory = false;
    QString store; // empty: the store the window uses
    std::vector<std::pair<Endpoint, QString>> endpoints;
};

// What the command line comes to: a request to run, help (of a command, or of
// the program), the version, or a mistake of the user's, named in one line, with
// the command whose usage to show after it.
struct Parsed {
    enum class What { Run, Help, Version, Mistake };
    What what = What::Run;
    Request request;                // Run
    std::optional<Command> command; // Help, Mistake: whose usage
    QString mistake;                // Mistake
};

// Reads the arguments after the program's name. Options may come before or after
// the command's own arguments; "--" ends the options.
Parsed parseCommandLine(const QStringList &arguments);

// The program's usage, or a command's, with examples; for --help and after a
// usage error.
QString usageText(std::optional<Command> command);

QString commandName(Command command);

// The figure `history --figure KEY` shows: the site's, the keyword's, then the audit
// summary's of that key (keys are unique within a scope only).
std::optional<FigureId> historyFigureByKey(QStringView key);

} // namespace tolvera::cli
