/*
 * Maps figure ids to the window: one constant table pairs them with control object names, another
 * with audit grid columns. controlOf and figureOfControl search the first table in opposite
 * directions, and columnOf searches the second. Each lookup is a linear scan that returns the
 * first matching entry. When nothing matches, they return an empty name, FigureId::None or -1.
 */
#include "shell/figure_controls.h"

namespace tolvera {

namespace {

using F = FigureId;

// One row of the control table: the figure and the object name of the control it shows in.
struct FigureControl {
    FigureId id;
    const char *control;
};

// The names are Latin-1 literals and are compared exactly, case included. A control's object name
// must match its entry here letter for letter.
constexpr FigureControl kControls[] = {
    {figureOf(CQ_BAIDU_SITE), "TXTBD1"},
    {figureOf(CQ_BAIDU_SITE_DAY), "TXTBD3"},
    {figureOf(CQ_BAIDU_SITE_WEEK), "TXTBD4"},
    {figureOf(CQ_BAIDU_SITE_MONTH), "TXTBD5"},
    {figureOf(CQ_BAIDU_SITE_YEAR), "TXTBD6"},
    {figureOf(CQ_BAIDU_DOMAIN), "TXTBD2"},
    {figureOf(CQ_GOOGLE_SITE), "TXTGG1"},
    {figureOf(CQ_GOOGLE_SITE_DAY), "TXTGG3"},
    {figureOf(CQ_GOOGLE_SITE_WEEK), "TXTGG4"},
    {figureOf(CQ_GOOGLE_SITE_MONTH), "TXTGG5"},
    {figureOf(CQ_GOOGLE_SITE_YEAR), "TXTGG6"},
    {figureOf(CQ_GOOGLE_LINK), "TXTGG2"},
    {figureOf(CQ_YAHOO_SITE), "TXTYH1"},
    {figureOf(CQ_YAHOO_LINK), "TXTYH2"},
    {figureOf(CQ_SOGOU_SITE), "TXTSG1"},
    {figureOf(CQ_SOGOU_SITE_DAY), "TXTSG3"},
    {figureOf(CQ_SOGOU_SITE_WEEK), "TXTSG4"},
    {figureOf(CQ_SOGOU_SITE_MONTH), "TXTSG5"},
    {figureOf(CQ_SOGOU_SITE_YEAR), "TXTSG6"},
    {figureOf(CQ_SOGOU_LINK), "TXTSG2"},
    {figureOf(CQ_YOUDAO_SITE), "TXTYD1"},
    {figureOf(CQ_YOUDAO_SITE_DAY), "TXTYD3"},
    {figureOf(CQ_YOUDAO_SITE_WEEK), "TXTYD4"},
    {figureOf(CQ_YOUDAO_SITE_MONTH), "TXTYD5"},
    {figureOf(CQ_YOUDAO_SITE_YEAR), "TXTYD6"},
    {figureOf(CQ_YOUDAO_LINK), "TXTYD2"},
    {figureOf(CQ_CHINARANK), "Edit7"},
    {F::Domain, "Edit2"},
    {F::Title, "Edit3"},
    {F::Thumbnail, "Image1"},
    {F::WorldRank, "Edit6"},
    {F::PageRank, "Edit4"},
    {F::SogouRank, "Edit5"},
    {F::BaiduPosition, "TXTBDPH1"},
    {F::GooglePosition, "TXTGGPH1"},
    {F::AuditLinks, "Label1"},
    {F::AveragePageRank, "Label2"},
    {F::OwnGoogleSite, "Label3"},
    {F::OwnGoogleLinks, "Label4"},
    {F::OwnPageRank, "Label5"},
    {F::OwnBaiduSite, "Label6"},
    {F::OwnBaiduDomain, "Label7"},
    {F::OwnSnapshot, "Label8"},
    {F::LinkBacks, "Label9"},
    {F::ValidOutput, "Label10"},
};

struct FigureColumn {
    FigureId id;
    AuditColumn column;
};

// kSeqColumn has no entry, so columnOf never gives the sequence column for any figure.
constexpr FigureColumn kColumns[] = {
    {F::RowHost, kHostColumn},
    {F::RowGoogleCount, kGoogleColumn},
    {F::RowPageRank, kPageRankColumn},
    {F::RowBaiduCount, kBaiduColumn},
    {F::RowBaiduSnapshot, kSnapshotColumn},
    {F::RowLinkCount, kLinksColumn},
    {F::RowLinkBack, kLinkBackColumn},
    {F::RowWeight, kWeightColumn},
};

} // namespace

// For example, RowHost has no entry in kControls, so it gives an empty name.
QString controlOf(FigureId id) {
    for (const FigureControl &entry : kControls)
        if (entry.id == id)
            return QString::fromLatin1(entry.control);
    return {};
}

// A name that matches no entry, an empty one included, gives None.
FigureId figureOfControl(const QString &control) {
    for (const FigureControl &entry : kControls)
        if (control == QLatin1String(entry.control))
            return entry.id;
    return FigureId::None;
}

// For example, RowHost gives kHostColumn, which is 1. A figure listed only among the controls
// gives -1.
int columnOf(FigureId cell) {
    for (const FigureColumn &entry : kColumns)
        if (entry.id == cell)
            return entry.column;
    return -1;
}

} // namespace tolvera
