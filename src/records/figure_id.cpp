/*
 * Builds one catalogue, indexed by FigureId, that pairs each figure with its scope, stable key and
 * caption. The count rows fill the first kCountQueryCount slots, keyed by their count row's name
 * and captioned from kCountCaptions. Every other figure comes from kOtherFigures and is written at
 * its own id's slot. The public lookups all read this table: by id directly, or by key through a
 * linear scan limited to one scope.
 */
#include "records/figure_id.h"

#include <array>

namespace tolvera {

namespace {

using S = FigureScope;
using F = FigureId;

// The counts' captions: the engine, then the grid row the window shows it in.
constexpr const char16_t *kCountCaptions[kCountQueryCount] = {
    u"百度 收录数量",   u"百度 一天内收录", u"百度 一周内收录", u"百度 一月内收录",
    u"百度 一年内收录", u"百度 反向链接",   u"谷歌 收录数量",   u"谷歌 一天内收录",
    u"谷歌 一周内收录", u"谷歌 一月内收录", u"谷歌 一年内收录", u"谷歌 反向链接",
    u"雅虎 收录数量",   u"雅虎 反向链接",   u"搜狗 收录数量",   u"搜狗 一天内收录",
    u"搜狗 一周内收录", u"搜狗 一月内收录", u"搜狗 一年内收录", u"搜狗 反向链接",
    u"有道 收录数量",   u"有道 一天内收录", u"有道 一周内收录", u"有道 一月内收录",
    u"有道 一年内收录", u"有道 反向链接",   u"全国排名",
};

// Every figure that is not a count, in FigureId order.
constexpr FigureInfo kOtherFigures[] = {
    {F::Domain, S::Site, "domain", u"查询域名"},
    {F::Title, S::Site, "title", u"查询网站"},
    {F::Thumbnail, S::Site, "thumbnail", u"网站缩略图"},
    {F::WorldRank, S::Site, "world_rank", u"世界排名"},
    {F::PageRank, S::Site, "pagerank", u"Page Rank"},
    {F::SogouRank, S::Site, "sogou_rank", u"Sogou Rank"},
    {F::BaiduPosition, S::Keyword, "baidu_position", u"百度排名"},
    {F::GooglePosition, S::Keyword, "google_position", u"谷歌排名"},
    {F::RowHost, S::AuditRow, "host", u"链接地址"},
    {F::RowGoogleCount, S::AuditRow, "google_count", u"谷歌收录"},
    {F::RowPageRank, S::AuditRow, "pagerank", u"Pr"},
    {F::RowBaiduCount, S::AuditRow, "baidu_count", u"百度收录"},
    {F::RowBaiduSnapshot, S::AuditRow, "baidu_snapshot", u"百度快照"},
    {F::RowLinkCount, S::AuditRow, "link_count", u"链接数"},
    {F::RowLinkBack, S::AuditRow, "link_back", u"反链"},
    {F::RowWeight, S::AuditRow, "weight", u"获取权重"},
    {F::RowNoWeightReason, S::AuditRow, "no_weight_reason", u"不传递权重的原因"},
    {F::AuditLinks, S::AuditSummary, "links", u"共计链接"},
    {F::AveragePageRank, S::AuditSummary, "average_pagerank", u"平均获取PR"},
    {F::OwnGoogleSite, S::AuditSummary, "google_site", u"谷歌收录"},
    {F::OwnGoogleLinks, S::AuditSummary, "google_links", u"谷歌反链"},
    {F::OwnPageRank, S::AuditSummary, "pagerank", u"谷歌PR"},
    {F::OwnBaiduSite, S::AuditSummary, "baidu_site", u"百度收录"},
    {F::OwnBaiduDomain, S::AuditSummary, "baidu_links", u"百度反链"},
    {F::OwnSnapshot, S::AuditSummary, "baidu_snapshot", u"更新日期"},
    {F::LinkBacks, S::AuditSummary, "link_backs", u"有效链接"},
    {F::ValidOutput, S::AuditSummary, "valid_output_pr", u"有效输出PR"},
    {F::WeightlessLinkBacks, S::AuditSummary, "weightless_link_backs", u"不传递权重的反链"},
};
// An id added to FigureId without an entry here changes the expected size and stops the build.
static_assert(std::size(kOtherFigures) == kFigureIdCount - kCountQueryCount);

// Built once on first use; function-local static initialisation is thread-safe in C++. Counts are
// placed first, then each other entry at its id.
const std::array<FigureInfo, kFigureIdCount> &catalogue() {
    static const std::array<FigureInfo, kFigureIdCount> table = [] {
        std::array<FigureInfo, kFigureIdCount> all{};
        for (int row = 0; row < kCountQueryCount; ++row) {
            const auto query = static_cast<CountQuery>(row);
            // Every count figure takes the Site scope, and its key is the name countRow gives its
            // row.
            all[static_cast<std::size_t>(row)] = {figureOf(query), S::Site, countRow(query).name,
                                                  kCountCaptions[row]};
        }
        for (const FigureInfo &info : kOtherFigures)
            all[static_cast<std::size_t>(info.id)] = info;
        return all;
    }();
    return table;
}

} // namespace

// at throws std::out_of_range for FigureId::None, whose value equals the table size.
const FigureInfo &figureInfo(FigureId id) {
    return catalogue().at(static_cast<std::size_t>(id));
}

QString figureKey(FigureId id) {
    // Keys are plain ASCII literals, so Latin-1 conversion keeps them intact.
    return QString::fromLatin1(figureInfo(id).key);
}

QString figureCaption(FigureId id) {
    return QString::fromUtf16(figureInfo(id).caption);
}

// Keys repeat across scopes; "pagerank" is used in Site, AuditRow and AuditSummary, so the scope
// is part of the match. The first match in id order is returned.
std::optional<FigureId> figureByKey(FigureScope scope, QStringView key) {
    for (const FigureInfo &info : catalogue())
        if (info.scope == scope && key == QLatin1String(info.key))
            return info.id;
    return std::nullopt;
}

} // namespace tolvera
