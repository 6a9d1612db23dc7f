/*
 * Builds the two listings `history` prints without a site: the store's sites with their run counts
 * and newest start, and the figure keys `history --figure` accepts. For JSON, each wraps its list
 * in a document under the program's name and version. Otherwise each builds a header row plus one
 * row per item and hands the rows to tableOrCsv, which writes CSV or an aligned table. The key
 * listing first filters the catalogue through historyFigures, so only keys that lead back to their
 * own figure appear, and adds the count query that queryOf builds.
 */
#include "cli/history_listings.h"

#include "cli/run_output.h"
#include "cli/terminal_text.h"
#include "history/figure_series.h"
#include "platform/csv_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <tolvera_version.h>

namespace tolvera::cli {

namespace {

// Wraps a list in the shape both listings share: program, version, then the list under the given
// name, indented for a person to read.
QByteArray jsonDocument(const QString &listName, const QJsonArray &list) {
    const QJsonObject document{{QStringLiteral("program"), QStringLiteral("tolvera-cli")},
                               {QStringLiteral("version"), QStringLiteral(TOLVERA_VERSION)},
                               {listName, list}};
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

// Anything but CSV is a table here, since callers handle JSON before this. The CSV path runs texts
// through terminalSafe but keeps tabs; the table path leaves that to alignedGrid, which replaces
// them.
QByteArray tableOrCsv(const QList<QStringList> &rows, Format format) {
    if (format == Format::Csv)
        return csvDocument(terminalSafe(rows, Tabs::Keep));
    return alignedGrid(rows, QString()).toUtf8();
}

// The figures `history --figure` reaches, in the catalogue's order: a key that an
// earlier scope already holds names that scope's figure, never this one.
std::vector<FigureId> historyFigures() {
    // Walks every id from 0 to kFigureIdCount - 1 and keeps it only if looking up its key gives
    // the same id back. For example, if a keyword figure shares its key with a site figure, the
    // lookup returns the site figure and the keyword one is dropped, as `--figure` could never
    // reach it.
    std::vector<FigureId> figures;
    for (int i = 0; i < kFigureIdCount; ++i) {
        const auto id = static_cast<FigureId>(i);
        if (historyFigureByKey(figureKey(id)) == id)
            figures.push_back(id);
    }
    return figures;
}

// What a count asks, as its catalogue row builds the address: "EP_BAIDU
// /s?wd=domain:<域名>"; nothing for a figure that is no count.
QString queryOf(FigureId id) {
    // Only counts have a query; for any other figure the cell stays empty and figureKeysOutput
    // leaves the JSON field out.
    const std::optional<CountQuery> count = countOf(id);
    if (!count)
        return {};
    const CountRow &row = countRow(*count);
    // Joins the endpoint's name, the row's path, a placeholder where the domain goes and the row's
    // suffix, so the listing shows the query without naming a domain.
    return QStringLiteral("%1 %2<域名>%3")
        .arg(endpointName(row.endpoint), QString::fromUtf16(row.path),
             QString::fromUtf16(row.suffix));
}

} // namespace

QByteArray siteListOutput(const std::vector<StoredSite> &sites, Format format) {
    // A site with no valid last run gets null rather than an empty string. Valid times are written
    // in UTC ISO form here, while the table and CSV show local time through localTime, which
    // leaves the cell empty for an invalid time.
    if (format == Format::Json) {
        QJsonArray list;
        for (const StoredSite &site : sites)
            list.append(QJsonObject{{QStringLiteral("site"), site.site},
                                    {QStringLiteral("runs"), site.runs},
                                    {QStringLiteral("last_run"),
                                     site.lastRun.isValid()
                                         ? QJsonValue(site.lastRun.toUTC().toString(Qt::ISODate))
                                         : QJsonValue(QJsonValue::Null)}});
        return jsonDocument(QStringLiteral("sites"), list);
    }
    QList<QStringList> rows = {
        {QStringLiteral("网址"), QStringLiteral("查询次数"), QStringLiteral("最近一次查询")}};
    for (const StoredSite &site : sites)
        rows << QStringList{site.site, QString::number(site.runs), localTime(site.lastRun)};
    return tableOrCsv(rows, format);
}

QByteArray figureKeysOutput(Format format) {
    const std::vector<FigureId> figures = historyFigures();
    if (format == Format::Json) {
        QJsonArray list;
        for (const FigureId id : figures) {
            QJsonObject key{{QStringLiteral("key"), figureKey(id)},
                            {QStringLiteral("caption"), figureCaption(id)},
                            {QStringLiteral("kind"), kindKey(kindOf(id))}};
            // The query field is present only for counts, so a reader of the JSON can tell a count
            // by it.
            if (const QString query = queryOf(id); !query.isEmpty())
                key.insert(QStringLiteral("query"), query);
            list.append(key);
        }
        return jsonDocument(QStringLiteral("keys"), list);
    }
    QList<QStringList> rows = {{QStringLiteral("键"), QStringLiteral("名称"),
                                QStringLiteral("所在查询"), QStringLiteral("请求地址")}};
    for (const FigureId id : figures)
        rows << QStringList{figureKey(id), figureCaption(id), kindCaption(kindOf(id)), queryOf(id)};
    return tableOrCsv(rows, format);
}

} // namespace tolvera::cli
