/*
 * Keeps one constant row per CountQuery, naming the endpoint, the path before the domain, the
 * suffix after it, a fallback charset and a count pattern. A compile-time check keeps each row at
 * the position of its enum value, so lookups index the array directly. Each row becomes a Recipe
 * once, on first use, and every query goes through that cached recipe: countAddress only builds
 * the address, countFinding fetches and cuts, and runCount keeps just the text.
 */
#include "queries/count_queries.h"

#include "fetch/getqty.h"
#include "queries/recipe_asking.h"

#include <array>

namespace tolvera {

namespace {

constexpr const char16_t *kGb2312 = u"GB2312";
constexpr const char16_t *kUtf8 = u"utf-8";

// The lazy [\s\S]+? spans line breaks and stops at the first closing marker after the label, so
// the shortest text between label and marker is taken.
constexpr const char16_t *kBaidu = u"找到相关网页(约)?([\\s\\S]+?)篇";
constexpr const char16_t *kGooglePages = u"获得约 <b>([\\s\\S]+?)<\\/b>";
// The link pattern is the page pattern plus a trailing phrase, so it matches only where that
// phrase follows the closing tag.
constexpr const char16_t *kGoogleLinks = u"获得约 <b>([\\s\\S]+?)<\\/b> 条结果";
constexpr const char16_t *kYahoo = u"共 <strong>([\\s\\S]+?)</strong>";
constexpr const char16_t *kSogou = u"<!--resultbarnum:([\\s\\S]+?)-->";
constexpr const char16_t *kYoudao = u"共([\\s\\S]+?)条结果";
constexpr const char16_t *kChinaRank = u"<span class=\"rank_font_y2\">([\\s\\S]+?)</span>";

constexpr const char16_t *kBaiduSite = u"/s?wd=site:";
constexpr const char16_t *kGoogleSite = u"/search?hl=zh-CN&q=site:";
constexpr const char16_t *kSogouSite = u"/web?query=site:";
constexpr const char16_t *kYoudaoSite = u"/search?q=site:";

// Stringizing the id fills the name field, so a row's name always spells its enum constant.
#define ROW(id, ...)                                                                               \
    CountRow {                                                                                     \
        id, #id, __VA_ARGS__                                                                       \
    }

// A missing row would be value-initialized with id 0 and fail the check below; an extra row does
// not compile.
constexpr std::array<CountRow, kCountQueryCount> kCatalogue = {{
    ROW(CQ_BAIDU_SITE, EP_BAIDU, kBaiduSite, u"", kGb2312, kBaidu),
    ROW(CQ_BAIDU_SITE_DAY, EP_BAIDU, kBaiduSite, u"&lm=1", kGb2312, kBaidu),
    ROW(CQ_BAIDU_SITE_WEEK, EP_BAIDU, kBaiduSite, u"&lm=7", kGb2312, kBaidu),
    ROW(CQ_BAIDU_SITE_MONTH, EP_BAIDU, kBaiduSite, u"&lm=30", kGb2312, kBaidu),
    ROW(CQ_BAIDU_SITE_YEAR, EP_BAIDU, kBaiduSite, u"&lm=360", kGb2312, kBaidu),
    ROW(CQ_BAIDU_DOMAIN, EP_BAIDU, u"/s?wd=domain:", u"", kGb2312, kBaidu),
    ROW(CQ_GOOGLE_SITE, EP_GOOGLE_HK, kGoogleSite, u"", kUtf8, kGooglePages),
    ROW(CQ_GOOGLE_SITE_DAY, EP_GOOGLE_HK, kGoogleSite, u"&tbs=qdr:d", kUtf8, kGooglePages),
    ROW(CQ_GOOGLE_SITE_WEEK, EP_GOOGLE_HK, kGoogleSite, u"&tbs=qdr:w", kUtf8, kGooglePages),
    ROW(CQ_GOOGLE_SITE_MONTH, EP_GOOGLE_HK, kGoogleSite, u"&tbs=qdr:m", kUtf8, kGooglePages),
    ROW(CQ_GOOGLE_SITE_YEAR, EP_GOOGLE_HK, kGoogleSite, u"&tbs=qdr:y", kUtf8, kGooglePages),
    ROW(CQ_GOOGLE_LINK, EP_GOOGLE_HK, u"/search?hl=zh-CN&q=link:", u"", kUtf8, kGoogleLinks),
    ROW(CQ_YAHOO_SITE, EP_YAHOO_SITEMAP, u"/search?p=", u"", kUtf8, kYahoo),
    ROW(CQ_YAHOO_LINK, EP_YAHOO_SITEMAP, u"/search?p=", u"&bwm=i", kUtf8, kYahoo),
    ROW(CQ_SOGOU_SITE, EP_SOGOU, kSogouSite, u"", kGb2312, kSogou),
    ROW(CQ_SOGOU_SITE_DAY, EP_SOGOU, kSogouSite, u"&tsn=1", kGb2312, kSogou),
    ROW(CQ_SOGOU_SITE_WEEK, EP_SOGOU, kSogouSite, u"&tsn=2", kGb2312, kSogou),
    ROW(CQ_SOGOU_SITE_MONTH, EP_SOGOU, kSogouSite, u"&tsn=3", kGb2312, kSogou),
    ROW(CQ_SOGOU_SITE_YEAR, EP_SOGOU, kSogouSite, u"&tsn=4", kGb2312, kSogou),
    ROW(CQ_SOGOU_LINK, EP_SOGOU, u"/web?query=link:", u"", kGb2312, kSogou),
    ROW(CQ_YOUDAO_SITE, EP_YOUDAO, kYoudaoSite, u"", kUtf8, kYoudao),
    ROW(CQ_YOUDAO_SITE_DAY, EP_YOUDAO, kYoudaoSite, u"&lm=1", kUtf8, kYoudao),
    ROW(CQ_YOUDAO_SITE_WEEK, EP_YOUDAO, kYoudaoSite, u"&lm=7", kUtf8, kYoudao),
    ROW(CQ_YOUDAO_SITE_MONTH, EP_YOUDAO, kYoudaoSite, u"&lm=30", kUtf8, kYoudao),
    ROW(CQ_YOUDAO_SITE_YEAR, EP_YOUDAO, kYoudaoSite, u"&lm=360", kUtf8, kYoudao),
    ROW(CQ_YOUDAO_LINK, EP_YOUDAO, u"/search?q=link:", u"", kUtf8, kYoudao),
    ROW(CQ_CHINARANK, EP_CHINARANK, u"/overview/Info.do?url=", u"", kGb2312, kChinaRank),
}};

#undef ROW

constexpr bool catalogueInEnumOrder() {
    for (int i = 0; i < kCountQueryCount; ++i) {
        if (kCatalogue[i].id != i)
            return false;
    }
    return true;
}
static_assert(catalogueInEnumOrder(), "the catalogue is indexed by CountQuery");

// The row as a count recipe: the domain goes in between path and suffix verbatim.
Recipe recipeOf(const CountRow &row) {
    // Pieces in order: the literal path, the site input as given, the literal suffix; an empty
    // suffix adds nothing.
    Recipe recipe =
        qtyRecipe({literalPiece(QString::fromUtf16(row.path)), inputPiece(RecipeInput::Site),
                   literalPiece(QString::fromUtf16(row.suffix))},
                  QString::fromUtf16(row.charset), QString::fromUtf16(row.pattern));
    // The recipe holds the endpoint's name rather than its host text.
    recipe.endpoint = endpointName(row.endpoint);
    return recipe;
}

} // namespace

// at() throws std::out_of_range for a value outside the enum's range.
const CountRow &countRow(CountQuery which) {
    return kCatalogue.at(which);
}

const Recipe &countRecipe(CountQuery which) {
    // Never destroyed: a worker may still ask while the program exits.
    static const std::array<Recipe, kCountQueryCount> &recipes = *[] {
        auto *all = new std::array<Recipe, kCountQueryCount>;
        // Slot i holds row i's recipe because the catalogue is in enum order.
        for (int i = 0; i < kCountQueryCount; ++i)
            (*all)[static_cast<std::size_t>(i)] = recipeOf(kCatalogue[static_cast<std::size_t>(i)]);
        return all;
    }();
    return recipes.at(which);
}

QString countAddress(CountQuery which, const QString &domain) {
    return askedAddress(countRecipe(which), {domain, {}});
}

QString runCount(CountQuery which, const QString &domain) {
    return countFinding(which, domain).text;
}

// Asks with the domain as the site input; count rows use no second input.
Finding countFinding(CountQuery which, const QString &domain) {
    return ask(countRecipe(which), {domain, {}});
}

} // namespace tolvera
