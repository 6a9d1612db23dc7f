// The figure catalogue: one stable key for every figure, unique where it is read.
#include "records/figure_id.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>

using namespace tolvera;

namespace {

// Each index must give an entry with that same id, a key and a caption. Its scope and key pair
// must not repeat, and looking up the key in that scope must return the id. An unknown key returns
// nullopt.
TEST(FigureCatalogue, EveryFigureHasAKeyThatFindsItInItsScope) {
    std::set<std::pair<FigureScope, std::string>> seen;
    for (int i = 0; i < kFigureIdCount; ++i) {
        const auto id = static_cast<FigureId>(i);
        const FigureInfo &info = figureInfo(id);
        EXPECT_EQ(info.id, id) << i;
        // ASSERT ends the test here, so a null key is never streamed or turned into a std::string
        // below.
        ASSERT_NE(info.key, nullptr) << i;
        EXPECT_FALSE(figureCaption(id).isEmpty()) << info.key;
        // Uniqueness holds only within a scope: one key may appear in two scopes, as "pagerank"
        // does below.
        EXPECT_TRUE(seen.insert({info.scope, info.key}).second) << "twice: " << info.key;
        EXPECT_EQ(figureByKey(info.scope, figureKey(id)), std::optional(id)) << info.key;
    }
    EXPECT_EQ(figureByKey(FigureScope::Site, u"no_such_figure"), std::nullopt);
}

// A count figure's key is its row constant's name, and its caption is the engine plus the measure.
// countOf maps the figure back to the row; Title is no count and gives nullopt.
TEST(FigureCatalogue, ACountIsNamedByItsCatalogueRow) {
    const struct {
        CountQuery row;
        const char *key;
        const char *caption;
    } cases[] = {
        {CQ_BAIDU_SITE, "CQ_BAIDU_SITE", "百度 收录数量"},
        {CQ_GOOGLE_SITE_WEEK, "CQ_GOOGLE_SITE_WEEK", "谷歌 一周内收录"},
        {CQ_YOUDAO_LINK, "CQ_YOUDAO_LINK", "有道 反向链接"},
        {CQ_CHINARANK, "CQ_CHINARANK", "全国排名"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(figureKey(figureOf(c.row)), QString(c.key));
        EXPECT_EQ(figureCaption(figureOf(c.row)), QString::fromUtf8(c.caption));
        EXPECT_EQ(countOf(figureOf(c.row)), std::optional(c.row));
    }
    EXPECT_EQ(countOf(FigureId::Title), std::nullopt);
    // The same word names a row's PageRank and the site's: their scopes tell them apart.
    EXPECT_EQ(figureByKey(FigureScope::Site, u"pagerank"), std::optional(FigureId::PageRank));
    EXPECT_EQ(figureByKey(FigureScope::AuditRow, u"pagerank"),
              std::optional(FigureId::RowPageRank));
}

} // namespace
