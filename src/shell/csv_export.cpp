#include "shell/csv_export.h"

#include "fetch/text.h"
#include "linkaudit/audit_run.h"
#include "platform/csv_file.h"
#include "platform/documents_folder.h"
#include "shell/figure_marks.h"
#include "shell/links_tab.h"
#include "shell/overview_tab.h"
#include "shell/shown_value.h"
#include "shell/tform1.h"
#include "shell/window_layout.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTableWidget>

namespace tolvera {

namespace {

const QStringList kOverviewHeader = {QStringLiteral("项目"), QStringLiteral("数值"),
                                     QStringLiteral("来源地址"), QStringLiteral("说明")};

// The overview's single figures, in the order the tab shows them, with the
// captions drawn beside them.
struct NamedFigure {
    const char *control;
    const char16_t *caption;
};
constexpr NamedFigure kOverviewFigures[] = {
    {"Edit2", u"查询域名"}, {"Edit3", u"查询网站"},  {"Edit6", u"世界排名"},
    {"Edit7", u"全国排名"}, {"Edit4", u"Page Rank"}, {"Edit5", u"Sogou Rank"},
};
// What a count cell that no query ever fills shows.
const QString kNeverFilled = QStringLiteral("---");
constexpr const char16_t *kEngineCaptions[] = {u"百度", u"谷歌", u"雅虎", u"搜狗", u"有道"};
constexpr const char16_t *kGridRowCaptions[] = {u"收录数量",   u"反向链接",   u"一天内收录",
                                                u"一周内收录", u"一月内收录", u"一年内收录"};

// The report strip's captions, Label1 to Label10.
constexpr const char16_t *kSummaryCaptions[] = {
    u"共计链接", u"平均获取PR", u"谷歌收录", u"谷歌反链", u"谷歌PR",
    u"百度收录", u"百度反链",   u"更新日期", u"有效链接", u"有效输出PR",
};

// The whole value, also where the field shows it cut.
QString shownText(const QWidget *field) {
    return trimControls(wholeValue(field));
}

QStringList figureRow(const QString &caption, const QString &value, const QWidget *field) {
    const FigureMark mark = fieldMark(field);
    return {caption, value, mark.address, markNote(mark)};
}

QString thumbnailShown(const QLabel *picture) {
    if (!picture->pixmap().isNull())
        return QStringLiteral("有");
    return fieldMark(picture).isEmpty() ? QString() : QStringLiteral("无");
}

// A keyword position with the keyword it was asked for, when it shows one.
void addPosition(QList<QStringList> &rows, const QLineEdit *box, const char16_t *engine,
                 const QString &keyword) {
    const QString caption = QString::fromUtf16(engine) + QStringLiteral("排名（关键字：") +
                            keyword + QStringLiteral("）");
    rows << figureRow(caption, shownText(box), box);
}

QString gridText(const QTableWidget *grid, int row, int column) {
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? trimControls(wholeValue(item)) : QString();
}

QString headerText(const QTableWidget *grid, int column) {
    const QTableWidgetItem *item = grid->horizontalHeaderItem(column);
    return item ? item->text() : QString();
}

// Why the row's figures failed or its link passes no weight: "链接数、反链：服务器返回
// 503 | 反链：…", the columns that share a cause named together.
QString rowNote(const QTableWidget *grid, int row) {
    QStringList notes;         // one cause each, in the order of their first column
    QList<QStringList> owners; // the columns that show it
    for (int column = 0; column < grid->columnCount(); ++column) {
        const QTableWidgetItem *item = grid->item(row, column);
        const QString note = item ? markNote(cellMark(item)) : QString();
        if (note.isEmpty())
            continue;
        const qsizetype known = notes.indexOf(note);
        if (known < 0) {
            notes << note;
            owners << QStringList{headerText(grid, column)};
        } else {
            owners[known] << headerText(grid, column);
        }
    }
    QStringList said;
    for (qsizetype i = 0; i < notes.size(); ++i)
        said << owners[i].join(QStringLiteral("、")) + QStringLiteral("：") + notes[i];
    return said.join(QStringLiteral(" | "));
}

} // namespace

QList<QStringList> overviewCsvRows(const TForm1 &form) {
    const OverviewControls &controls = form.overview();
    QList<QStringList> rows = {kOverviewHeader};
    for (const NamedFigure &figure : kOverviewFigures) {
        const auto *field = form.findChild<const QWidget *>(QLatin1String(figure.control));
        rows << figureRow(QString::fromUtf16(figure.caption), shownText(field), field);
    }
    rows << figureRow(QStringLiteral("网站缩略图"), thumbnailShown(controls.Image1),
                      controls.Image1);
    for (int engine = 0; engine < 5; ++engine)
        for (int row = 0; row < kGridRows; ++row) {
            const QLineEdit *cell = controls.counts[engine][row];
            if (shownText(cell) == kNeverFilled)
                continue; // Yahoo has no time windows: no figure there
            rows << figureRow(QString::fromUtf16(kEngineCaptions[engine]) + u' ' +
                                  QString::fromUtf16(kGridRowCaptions[row]),
                              shownText(cell), cell);
        }
    if (!controls.TXTBDPH1->text().isEmpty() || !controls.TXTGGPH1->text().isEmpty()) {
        const QString keyword = form.overviewTab().rankedKeyword();
        addPosition(rows, controls.TXTBDPH1, u"百度", keyword);
        addPosition(rows, controls.TXTGGPH1, u"谷歌", keyword);
    }
    return rows;
}

QList<QStringList> auditCsvRows(const TForm1 &form) {
    const LinkControls &controls = form.links();
    const QTableWidget *grid = controls.StringGrid1;
    QStringList header;
    for (int column = 0; column < kAuditColumns; ++column)
        header << headerText(grid, column);
    header << QStringLiteral("说明");
    QList<QStringList> rows = {header};
    if (grid->columnCount() == kAuditColumns)
        for (int row = 0; row < grid->rowCount(); ++row) {
            QStringList fields;
            for (int column = 0; column < kAuditColumns; ++column)
                fields << gridText(grid, row, column);
            rows << (fields << rowNote(grid, row));
        }
    // The summary below the links, caption first, padded to the header's width.
    for (int i = 0; i < 10; ++i) {
        const QLabel *label = controls.labels[static_cast<std::size_t>(i)];
        QStringList fields = {QString::fromUtf16(kSummaryCaptions[i]), shownText(label)};
        while (fields.size() < header.size() - 1)
            fields << QString();
        rows << (fields << markNote(fieldMark(label)));
    }
    // Label9 counts them with the others; the file says how many there are.
    if (!shownText(controls.labels[8]).isEmpty()) {
        QStringList fields = {QStringLiteral("不传递权重的反链"),
                              QString::number(form.linksTab().weightlessLinkBacks())};
        while (fields.size() < header.size())
            fields << QString();
        rows << fields;
    }
    return rows;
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
    const QString site = form.showsPlaceholder(siteBox) ? QString() : siteBox->text();
    const QString defaultName = exportFileName(site, tab, QDate::currentDate());
    const QString folder = documentsFolder();
    ensureFolder(folder);
    QFileDialog dialog(&form, QStringLiteral("导出为 CSV"), QString(),
                       QStringLiteral("CSV 文件 (*.csv)"));
    dialog.setObjectName(QStringLiteral("exportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // Always the documents folder: the dialog would otherwise open where it last was.
    dialog.setDirectory(folder);
    dialog.selectFile(defaultName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    QString error;
    if (writeCsvFile(dialog.selectedFiles().constFirst(), rows(), &error))
        return true;
    QMessageBox::warning(&form, kApplicationTitle, error);
    return false;
}

namespace {

void addExportAction(QMenu *menu, const std::function<void()> &exportNow) {
    QAction *action = menu->addAction(kExportCommand);
    action->setObjectName(QStringLiteral("exportCsv"));
    // Queued: the menu has closed before the file dialog opens.
    QObject::connect(action, &QAction::triggered, menu->parent(), exportNow, Qt::QueuedConnection);
}

void popUp(QMenu *menu, const QPoint &where) {
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(where);
}

} // namespace

void offerCsvExport(QWidget *area, const std::function<void()> &exportNow) {
    area->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(area, &QWidget::customContextMenuRequested, area,
                     [area, exportNow](const QPoint &at) {
                         auto *menu = new QMenu(area);
                         menu->setObjectName(QStringLiteral("exportMenu"));
                         addExportAction(menu, exportNow);
                         // A grid reports where it was clicked in its viewport.
                         const auto *scrolled = qobject_cast<QAbstractScrollArea *>(area);
                         popUp(menu, (scrolled ? scrolled->viewport() : area)->mapToGlobal(at));
                     });
    for (QLineEdit *box : area->findChildren<QLineEdit *>()) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(box, &QWidget::customContextMenuRequested, box,
                         [box, exportNow](const QPoint &at) {
                             QMenu *menu = box->createStandardContextMenu();
                             menu->setParent(box, menu->windowFlags());
                             menu->setObjectName(QStringLiteral("exportMenu"));
                             menu->addSeparator();
                             addExportAction(menu, exportNow);
                             popUp(menu, box->mapToGlobal(at));
                         });
    }
}

} // namespace tolvera
