#pragma once

#include <QDate>
#include <QList>
#include <QStringList>
#include <functional>

class QLineEdit;
class QWidget;

namespace tolvera {

class TForm1;

// What the two tabs show, as rows of a spreadsheet file: built from the records of
// the runs the tabs show, so an export never waits for the network and works during
// a run.

// Every figure of the site overview tab with its caption, the address it came
// from and why it failed; the keyword positions when there are any.
QList<QStringList> overviewCsvRows(const TForm1 &form);

// The audit grid's nine columns as shown, then the ten summary figures and the
// link backs that pass no weight; the last column says why a figure failed or a
// link passes no weight.
QList<QStringList> auditCsvRows(const TForm1 &form);

// "<site>-<tab>-<yyyyMMdd>.csv", with what a file name cannot hold replaced.
QString exportFileName(const QString &site, const QString &tab, const QDate &date);

// Asks where to save (a file dialog in the documents folder, proposing the site in
// siteBox, the tab and today's date) and writes the rows there, taken once the
// place is chosen; says so when the file cannot be written.
// False when cancelled or failed.
bool askAndExportCsv(TForm1 &form, const QLineEdit *siteBox, const QString &tab,
                     const std::function<QList<QStringList>()> &rows);

// Asks where to save (a file dialog in the documents folder, proposing
// `defaultName`) and writes the rows there; says so when the file cannot be
// written. False when cancelled or failed.
bool askAndSaveCsv(QWidget *parent, const QString &defaultName,
                   const std::function<QList<QStringList>()> &rows);

// The texts of the commands in the tabs' context menus.
inline const QString kExportCommand = QStringLiteral("导出为 CSV…");
inline const QString kHistoryCommand = QStringLiteral("历史记录…");

// A command of a context menu: its text, its action's object name, what it does.
struct MenuCommand {
    QString text;
    const char *name;
    std::function<void()> run;
};

// Gives the area, and every box on it, a context menu with the commands (after a
// box's own commands); a command runs once the menu has closed.
void offerCommands(QWidget *area, const QList<MenuCommand> &commands);

// offerCommands with the export command alone.
void offerCsvExport(QWidget *area, const std::function<void()> &exportNow);

} // namespace tolvera
