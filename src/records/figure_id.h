#pragma once

#include "queries/count_queries.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace tolvera {

// Every figure a run fills, by one id: what workers deliver, what the window
// shows and what an export, the history or the command line name. The count rows
// come first in the catalogue's order, so that a count's id is its CountQuery.
enum class FigureId : int {
    // The site run: the 27 count rows (figureOf(CQ_...)), then:
    Domain = kCountQueryCount,
    Title,
    Thumbnail,
    WorldRank,
    PageRank,
    SogouRank,
    // The keyword ranking.
    BaiduPosition,
    GooglePosition,
    // A row of the friend-link audit.
    RowHost,
    RowGoogleCount,
    RowPageRank,
    RowBaiduCount,
    RowBaiduSnapshot,
    RowLinkCount,
    RowLinkBack,
    RowWeight,
    RowNoWeightReason,
    // The audit's summary below the rows.
    AuditLinks,
    AveragePageRank,
    OwnGoogleSite,
    OwnGoogleLinks,
    OwnPageRank,
    OwnBaiduSite,
    OwnBaiduDomain,
    OwnSnapshot,
    LinkBacks,
    ValidOutput,
    WeightlessLinkBacks,
    None,
};
inline constexpr int kFigureIdCount = static_cast<int>(FigureId::None);

constexpr FigureId figureOf(CountQuery row) {
    return static_cast<FigureId>(row);
}
constexpr std::optional<CountQuery> countOf(FigureId id) {
    const int index = static_cast<int>(id);
    if (index < 0 || index >= kCountQueryCount)
        return std::nullopt;
    return static_cast<CountQuery>(index);
}

// Which record a figure belongs to; a key is unique within its scope.
enum class FigureScope { Site, Keyword, AuditRow, AuditSummary };

// One line of the catalogue: the figure's stable key (a count's is its row's name,
// "CQ_BAIDU_SITE"), its scope and the caption the window shows beside it.
struct FigureInfo {
    FigureId id;
    FigureScope scope;
    const char *key;
    const char16_t *caption;
};

const FigureInfo &figureInfo(FigureId id);
QString figureKey(FigureId id);
QString figureCaption(FigureId id);
std::optional<FigureId> figureByKey(FigureScope scope, QStringView key);

} // namespace tolvera
