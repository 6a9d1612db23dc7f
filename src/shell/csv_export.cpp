/*
 * Turns what the overview and audit tabs hold into CSV rows, saves them through a save dialog, and
 * gives areas and their boxes context menus of commands. askAndExportCsv works out the proposed
 * name with exportFileName and hands it to askAndSaveCsv. askAndSaveCsv opens the dialog in the
 * documents folder and calls the rows function only once a file has been chosen. offerCommands
 * builds a new menu on each right click, fills it through addCommands and deletes it once it has
 * closed.
 */
#include "shell/csv_export.h"

#include "fetch/text.h"
#include "platform/csv_file.h"
#include "platform/documents_folder.h"
#include "shell/links_tab.h"
#include "shell/overview_tab.h"
#include "shell/tform1.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>

namespace tolvera {

QList<QStringList> overviewCsvRows(const TForm1 &form) {
    const OverviewTab &tab = form.overviewTab();
    return overviewExportRows(tab.shownFigures(), tab.rankedKeyword());
}

QList<QStringList> auditCsvRows(const TForm1 &form) {
    return auditExportRows(form.linksTab().record());
}

QString exportFileName(const QString &site, const QString &tab, const QDate &date) {
    static const QRegularExpression scheme(QStringLiteral("^[a-z]+://"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString name = trimControls(site).remove(scheme);
    while (name.endsWith(u'/'))
        name.chop(1);
    name.replace(unsafe, QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("Tolvera");
    return name + u'-' + tab + u'-' + date.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(".csv");
}

bool askAndExportCsv(TForm1 &form, const QLineEdit *siteBox, const QString &tab,
                     const std::function<QList<QStringList>()> &rows) {
    // When the form says the box shows its placeholder, the box holds no site, so an empty site is
    // passed and the name starts with "Tolvera".
    const QString site = form.showsPlaceholder(siteBox) ? QString() : siteBox->text();
    return askAndSaveCsv(&form, exportFileName(site, tab, QDate::currentDate()), rows);
}

bool askAndSaveCsv(QWidget *parent, const QString &defaultName,
                   const std::function<QList<QStringList>()> &rows) {
    const QString folder = documentsFolder();
    ensureFolder(folder);
    QFileDialog dialog(parent, QStringLiteral("导出为 CSV"), QString(),
                       QStringLiteral("CSV 文件 (*.csv)"));
    dialog.setObjectName(QStringLiteral("exportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // Always the documents folder: the dialog would otherwise open where it last was.
    dialog.setDirectory(folder);
    dialog.selectFile(defaultName);
    // A dialog that was accepted with no file selected counts as cancelled, and nothing is
    // written.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    QString error;
    if (writeCsvFile(dialog.selectedFiles().constFirst(), rows(), &error))
        return true;
    // The error text comes from writeCsvFile. The warning is the only sign of the failure the user
    // sees.
    QMessageBox::warning(parent, kApplicationTitle, error);
    return false;
}

namespace {

void addCommands(QMenu *menu, const QList<MenuCommand> &commands) {
    for (const MenuCommand &command : commands) {
        QAction *action = menu->addAction(command.text);
        // The object name comes from the command's name, so each action can be found by its name.
        action->setObjectName(QLatin1String(command.name));
        // Queued: the menu has closed before a dialog or window opens.
        QObject::connect(action, &QAction::triggered, menu->parent(), command.run,
                         Qt::QueuedConnection);
    }
}

void popUp(QMenu *menu, const QPoint &where) {
    // Each right click builds a new menu, so deleting it on close keeps menus from piling up under
    // the widget.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(where);
}

} // namespace

void offerCsvExport(QWidget *area, const std::function<void()> &exportNow) {
    offerCommands(area, {{kExportCommand, "exportCsv", exportNow}});
}

void offerCommands(QWidget *area, const QList<MenuCommand> &commands) {
    area->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(area, &QWidget::customContextMenuRequested, area,
                     [area, commands](const QPoint &at) {
                         auto *menu = new QMenu(area);
                         menu->setObjectName(QStringLiteral("exportMenu"));
                         addCommands(menu, commands);
                         // A grid reports where it was clicked in its viewport.
                         const auto *scrolled = qobject_cast<QAbstractScrollArea *>(area);
                         popUp(menu, (scrolled ? scrolled->viewport() : area)->mapToGlobal(at));
                     });
    // Only the boxes that are children at the time of this call get the menu; a box added later
    // keeps its own.
    for (QLineEdit *box : area->findChildren<QLineEdit *>()) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(box, &QWidget::customContextMenuRequested, box,
                         [box, commands](const QPoint &at) {
                             QMenu *menu = box->createStandardContextMenu();
                             // The standard menu comes without a parent. Passing its own window
                             // flags keeps it a popup while the box becomes its parent. This must
                             // come before addCommands, which uses the menu's parent as the
                             // receiver of its queued connections.
                             menu->setParent(box, menu->windowFlags());
                             menu->setObjectName(QStringLiteral("exportMenu"));
                             menu->addSeparator();
                             addCommands(menu, commands);
                             popUp(menu, box->mapToGlobal(at));
                         });
    }
}

} // namespace tolvera
