#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tolvera::cli {

// Whether a tab stays: a CSV field keeps it (it is quoted and harmless there); in a
// table or on a terminal line it would break the columns.
enum class Tabs { Replace, Keep };

// The text as it may reach a terminal, a table or a CSV: titles, hosts and causes
// come from remote pages, and a control character among them (an escape sequence
// that retitles the window, clears the screen or recolours what follows; a bidi
// override that reorders a line) would act on the user's terminal. Each C0 control
// (a tab as `tabs` says), DEL, each C1 control, each bidi override or isolate and
// each unpaired surrogate becomes U+FFFD; all else stays.
QString terminalSafe(const QString &text, Tabs tabs = Tabs::Replace);

// terminalSafe of every cell.
QList<QStringList> terminalSafe(QList<QStringList> rows, Tabs tabs);

} // namespace tolvera::cli
