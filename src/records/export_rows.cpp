/*
 * Builds the tables an export writes. The overview becomes rows of caption, value, source address
 * and note. The friend-link audit becomes a numbered grid followed by summary lines. The fixed
 * arrays kSingleFigures, kGridCounts and kSummary set the order, and figuresInShownOrder reuses
 * them so the window and the export agree. Notes come from figureNote, which joins a figure's
 * failure description with its no-weight texts; rowNote merges an audit row's notes so that each
 * cause appears once.
 */
#include "records/export_rows.h"

#include "fetch/text.h"
#include "linkaudit/audit_numbers.h"
#include "linkaudit/audit_run.h"

namespace tolvera {

namespace {

using F = FigureId;

// The single figures above the count grid, in the order the tab shows them.
constexpr FigureId kSingleFigures[] = {
    F::Domain, F::Title, F::WorldRank, figureOf(CQ_CHINARANK), F::PageRank, F::SogouRank};

// The count grid, engine after engine, each in the grid's row order; Yahoo has no
// time windows, so no figure there.
constexpr CountQuery kGridCounts[] = {
    CQ_BAIDU_SITE,        CQ_BAIDU_DOMAIN,     CQ_BAIDU_SITE_DAY,    CQ_BAIDU_SITE_WEEK,
    CQ_BAIDU_SITE_MONTH,  CQ_BAIDU_SITE_YEAR,  CQ_GOOGLE_SITE,       CQ_GOOGLE_LINK,
    CQ_GOOGLE_SITE_DAY,   CQ_GOOGLE_SITE_WEEK, CQ_GOOGLE_SITE_MONTH, CQ_GOOGLE_SITE_YEAR,
    CQ_YAHOO_SITE,        CQ_YAHOO_LINK,       CQ_SOGOU_SITE,        CQ_SOGOU_LINK,
    CQ_SOGOU_SITE_DAY,    CQ_SOGOU_SITE_WEEK,  CQ_SOGOU_SITE_MONTH,  CQ_SOGOU_SITE_YEAR,
    CQ_YOUDAO_SITE,       CQ_YOUDAO_LINK,      CQ_YOUDAO_SITE_DAY,   CQ_YOUDAO_SITE_WEEK,
    CQ_YOUDAO_SITE_MONTH, CQ_YOUDAO_SITE_YEAR,
};

// Four columns, matching the overview header; with no figure, the address and note columns are
// left empty.
QStringList row(const QString &caption, const QString &value, const FigureValue *figure) {
    return {caption, value, figure ? figure->address : QString(),
            figure ? figureNote(*figure) : QString()};
}

// A figure missing from shown still gets its row, with an empty value, so every id in the fixed
// arrays is listed.
QStringList figureRow(const ShownFigures &shown, FigureId id, const QString &caption) {
    const auto found = shown.find(id);
    const FigureValue *figure = found == shown.end() ? nullptr : &found->second;
    return row(caption, figure ? trimControls(figure->text) : QString(), figure);
}

// Null means no thumbnail figure at all, giving an empty cell; once the figure exists it shows 有
// or 无, depending on whether it holds a picture.
QString thumbnailShown(const FigureValue *thumbnail) {
    if (!thumbnail)
        return {};
    return thumbnail->picture ? QStringLiteral("有") : QStringLiteral("无");
}

// True only for a figure that is present and has non-empty text.
bool showsText(const ShownFigures &shown, FigureId id) {
    const auto found = shown.find(id);
    return found != shown.end() && !found->second.text.isEmpty();
}

// The summary's figures, in the order shown.
constexpr FigureId kSummary[] = {
    F::AuditLinks,   F::AveragePageRank, F::OwnGoogleSite, F::OwnGoogleLinks, F::OwnPageRank,
    F::OwnBaiduSite, F::OwnBaiduDomain,  F::OwnSnapshot,   F::LinkBacks,      F::ValidOutput};

// "链接数、反链：服务器返回 503 | 反链：…": each cause once, after the columns it is the
// cause of, in the order of their first column.
QString rowNote(const AuditRowRecord &row) {
    // notes and owners run in parallel: owners[i] holds the captions of the columns whose note is
    // notes[i]. Example: link count and link back with the same note give one entry,
    // "链接数、反链：note".
    QStringList notes;
    QList<QStringList> owners;
    for (const FigureId id : kAuditRowCells) {
        const auto cell = row.cells.find(id);
        QString note = cell == row.cells.end() ? QString() : figureNote(cell->second);
        // On a row flagged ourLinksNofollow, the host column's note is replaced by
        // kOurLinksNofollow.
        if (id == F::RowHost && row.ourLinksNofollow)
            note = kOurLinksNofollow;
        if (note.isEmpty())
            continue;
        // Notes are matched by exact text, so notes that differ in any character count as separate
        // causes.
        const qsizetype known = notes.indexOf(note);
        if (known < 0) {
            notes << note;
            owners << QStringList{figureCaption(id)};
        } else {
            owners[known] << figureCaption(id);
        }
    }
    QStringList said;
    for (qsizetype i = 0; i < notes.size(); ++i)
        said << owners[i].join(QStringLiteral("、")) + QStringLiteral("：") + notes[i];
    return said.join(QStringLiteral(" | "));
}

} // namespace

// Site gives the six single figures, the thumbnail and the 26 grid counts, 33 ids in all. Keyword
// gives two. Audit gives the ten summary figures plus the weightless link backs, eleven in all.
std::vector<FigureId> figuresInShownOrder(RunKind kind) {
    std::vector<FigureId> order;
    switch (kind) {
    case RunKind::Site:
        order.assign(std::begin(kSingleFigures), std::end(kSingleFigures));
        order.push_back(F::Thumbnail);
        for (const CountQuery count : kGridCounts)
            order.push_back(figureOf(count));
        break;
    case RunKind::Keyword:
        order = {F::BaiduPosition, F::GooglePosition};
        break;
    case RunKind::Audit:
        order.assign(std::begin(kSummary), std::end(kSummary));
        order.push_back(F::WeightlessLinkBacks);
        break;
    }
    return order;
}

// The failure description comes first, and only for a failed figure; the no-weight texts follow,
// all joined with "；".
QString figureNote(const FigureValue &value) {
    QStringList reasons;
    if (value.failure.failed())
        reasons << describeFailure(value.failure);
    reasons << noWeightTexts(value.noWeight);
    return reasons.join(QStringLiteral("；"));
}

QList<QStringList> overviewExportRows(const ShownFigures &shown, const QString &keyword) {
    QList<QStringList> rows = {{QStringLiteral("项目"), QStringLiteral("数值"),
                                QStringLiteral("来源地址"), QStringLiteral("说明")}};
    for (const FigureId id : kSingleFigures)
        rows << figureRow(shown, id, figureCaption(id));
    const auto thumbnail = shown.find(F::Thumbnail);
    const FigureValue *picture = thumbnail == shown.end() ? nullptr : &thumbnail->second;
    rows << row(figureCaption(F::Thumbnail), thumbnailShown(picture), picture);
    for (const CountQuery count : kGridCounts)
        rows << figureRow(shown, figureOf(count), figureCaption(figureOf(count)));
    // The keyword positions get rows only when at least one of them shows text, and then both get
    // rows, each caption naming the keyword.
    if (showsText(shown, F::BaiduPosition) || showsText(shown, F::GooglePosition))
        for (const FigureId id : {F::BaiduPosition, F::GooglePosition})
            rows << figureRow(shown, id,
                              figureCaption(id) + QStringLiteral("（关键字：") + keyword +
                                  QStringLiteral("）"));
    return rows;
}

// The columns are 序号, one per kAuditRowCells entry, then 说明. Row numbers count from 1.
QList<QStringList> auditExportRows(const RunRecord &audit) {
    QStringList header = {QStringLiteral("序号")};
    for (const FigureId id : kAuditRowCells)
        header << figureCaption(id);
    header << QStringLiteral("说明");
    QList<QStringList> rows = {header};
    for (std::size_t i = 0; i < audit.rows.size(); ++i) {
        const AuditRowRecord &row = audit.rows[i];
        QStringList fields = {QString::number(i + 1)};
        // The host shows its trimmed text, or empty when absent. The other cells go through
        // shownCellText, which gives kWaiting for a cell without text.
        for (const FigureId id : kAuditRowCells)
            fields << (id == F::RowHost
                           ? trimControls(row.cells.count(id) ? row.cells.at(id).text : QString())
                           : shownCellText(row, id));
        rows << (fields << rowNote(row));
    }
    // A summary line puts caption and value first, then empty cells up to the column before 说明,
    // then its note, so the note lines up with the grid's note column. Example: with 10 header
    // columns, a two-field line gets 7 empty cells, then the note.
    const auto padded = [&header](QStringList fields, const QString &note) {
        while (fields.size() < header.size() - 1)
            fields << QString();
        return fields << note;
    };
    for (const FigureId id : kSummary) {
        // ValidOutput is worked out from the record here, not read from its figures, and gets no
        // note.
        if (id == F::ValidOutput) {
            const std::optional<double> valid = validOutputOf(audit);
            rows << padded({figureCaption(id), valid ? numberText(*valid) : QString()}, {});
            continue;
        }
        const FigureValue *figure = audit.figure(id);
        rows << padded({figureCaption(id), figure ? trimControls(figure->text) : QString()},
                       figure ? figureNote(*figure) : QString());
    }
    // The link-back count takes them in with the others; the file says how many.
    const FigureValue *linkBacks = audit.figure(F::LinkBacks);
    // The weightless line appears only when the link-back figure has text.
    if (linkBacks && !linkBacks->text.isEmpty())
        rows << padded(
            {figureCaption(F::WeightlessLinkBacks), QString::number(audit.weightlessLinkBacks)},
            QString());
    return rows;
}

} // namespace tolvera
