#include "queries/getter_recipes.h"

#include "queries/result_texts.h"

#include <array>

namespace tolvera {

namespace {

TextPiece text(const char16_t *literal) {
    return literalPiece(QString::fromUtf16(literal));
}

TextPiece site(InputForm form = InputForm::AsGiven) {
    return inputPiece(RecipeInput::Site, form);
}

CutStep removeAll(RecipeText removed) {
    return {CutKind::Remove, std::move(removed)};
}

CutStep removeAll(const char16_t *removed) {
    return removeAll(RecipeText{text(removed)});
}

struct GetterRow {
    Getter id;
    const char *key;
    const char *endpoint;
    RecipeText address;
    const char16_t *charset;
    RecipeText pattern;
    int item;
    std::vector<CutStep> cut;
    const char16_t *errorText;
};

Recipe recipeOf(const GetterRow &row) {
    Recipe recipe;
    recipe.endpoint = QString::fromLatin1(row.endpoint);
    recipe.address = row.address;
    recipe.charset = QString::fromUtf16(row.charset);
    recipe.pattern = row.pattern;
    recipe.pick = {PickKind::Match, row.item, {}};
    recipe.cut = row.cut;
    recipe.noMatchText = QString::fromUtf16(kNotFound);
    recipe.errorText = QString::fromUtf16(row.errorText);
    return recipe;
}

// The link head that getwordpm's links open with; the links name the site without
// its "www.", though the search itself is sent with it.
RecipeText alexaLinkHead(const char16_t *after) {
    return {text(u"<a href=\"/siteinfo/"), site(InputForm::WithoutWww), text(after)};
}

// The green address line of a Baidu result that shows the host in bold. The host
// goes in as typed: a capital in it keeps the page's lower-case prefix in the result.
RecipeText snapshotLineHead(const char16_t *after) {
    return {text(u"<font color=\"#008000\"><b>"), site(), text(after)};
}

// clang-format off
// One row a getter. The stable keys are the figures' own, by which a rule names them.
const std::array<GetterRow, kGetterCount> &getterRows() {
    static const std::array<GetterRow, kGetterCount> &rows = *new std::array<GetterRow, kGetterCount>{{
        // The lookup page puts the PageRank right before the first link end, so the
        // last character before it is the value (a PageRank of 10 reads as 0).
        {Getter::PageRank, "pagerank", "EP_PR_LOOKUP",
         {text(u"/getpr.asp?queryurl="), site(), text(u"&show=1")}, u"GB2312",
         {text(u">([\\s\\S]+?)</a>")}, 0,
         {removeAll(u"</a>"), {CutKind::KeepLast, {}, 1}},
         kPageRankError},
        // The rating out of 100 behind Sogou's rating label: 搜狗评级:5/100 gives 5.
        {Getter::SogouRank, "sogou_rank", "EP_SOGOU",
         {text(u"/web?query="), site()}, u"GB2312",
         {text(u"搜狗评级:([\\s\\S]+?)100")}, 0,
         {removeAll(u"搜狗评级:"), removeAll(u"/100")},
         kLookupError},
        // The text of the second link to the site's traffic figures; the head goes
        // only where the link text starts on a new line.
        {Getter::WorldRank, "world_rank", "EP_ALEXA_CN",
         {text(u"/search?q="), site(), text(u"&r=_site&p=bigtop")}, u"GB2312",
         alexaLinkHead(u"#trafficstats\">([\\s\\S]+?)</a>"), 1,
         {removeAll(alexaLinkHead(u"#trafficstats\">\n")), removeAll(u"</a>"), removeAll(u","),
          {CutKind::Trim, {}, 1}},
         kLookupError},
        // The home page's first non-empty title element, lower-cased as the page text is.
        {Getter::Title, "title", "",
         {site()}, u"utf-8",
         {text(u"<title>[^<]+</title>")}, 0,
         {removeAll(u"<title>"), removeAll(u"</title>")},
         kLookupError},
        // A plain keyword search for the host: the rest of its first green address
        // line is the date of the latest snapshot, taken verbatim.
        {Getter::Snapshot, "baidu_snapshot", "EP_BAIDU",
         {text(u"/s?wd="), site()}, u"GB2312",
         snapshotLineHead(u"</b>/([\\s\\S]+?)</font>"), 0,
         {removeAll(snapshotLineHead(u"</b>/")), removeAll(u"</font>")},
         kLookupError},
    }};
    return rows;
}
// clang-format on

} // namespace

const Recipe &getterRecipe(Getter which) {
    // Never destroyed: a worker may still ask while the program exits.
    static const std::array<Recipe, kGetterCount> &recipes = *[] {
        auto *all = new std::array<Recipe, kGetterCount>;
        for (const GetterRow &row : getterRows())
            all->at(static_cast<std::size_t>(row.id)) = recipeOf(row);
        return all;
    }();
    return recipes.at(static_cast<std::size_t>(which));
}

const char *getterKey(Getter which) {
    return getterRows().at(static_cast<std::size_t>(which)).key;
}

} // namespace tolvera
