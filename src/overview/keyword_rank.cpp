/*
 * Builds the recipes that find a site's position among a search engine's result entries, and runs
 * them three ways: fetching a given address (phFinding, with getph keeping only its text), reading
 * a page that has already arrived (phFromPage), or asking a named engine (rankFinding through
 * rankRecipe). All three go through positionRecipe, so the unwrapping, entry pattern, pick and
 * fallback texts are the same on every path. Only the address, the charset and the endpoint differ
 * between them.
 */
#include "overview/keyword_rank.h"

#include "fetch/recipe_frame.h"
#include "fetch/text.h"
#include "queries/recipe_asking.h"

namespace tolvera {

namespace {

// A position on a results page: the keyword, trimmed, loses the bold tags the engine
// set around it, so that its address line matches the entry pattern; the site is
// sought as typed, letter case included, in the whole matched entries.
Recipe positionRecipe(RecipeText address, const QString &charset, const QString &pattern) {
    Recipe recipe;
    recipe.address = std::move(address);
    recipe.charset = charset;
    recipe.unwrap = {QStringLiteral("<b>"),
                     QStringLiteral("</b>"),
                     {inputPiece(RecipeInput::Keyword, InputForm::Trimmed)}};
    recipe.pattern = {literalPiece(pattern)};
    recipe.ignoreCase = false;
    recipe.pick = {PickKind::Position, 0, {inputPiece(RecipeInput::Site)}};
    // A page with no entry gives kNoEntries, and any failure gives "0", which are the two texts
    // getph documents beside the number.
    recipe.noMatchText = QString::fromUtf16(kNoEntries);
    recipe.errorText = QStringLiteral("0");
    return recipe;
}

} // namespace

// clang-format off
const RankEngine kBaiduRank{"baidu_position", EP_BAIDU, u"/s?wd=", u"&rn=100", u"GB2312",
                            u"<font color=\"#008000\">[^<]+</font>"};
// Google's path already carries num=100, so its suffix is empty, while Baidu asks for 100 entries
// through the suffix that follows the keyword.
const RankEngine kGoogleRank{"google_position", EP_GOOGLE_HK, u"/search?hl=zh-CN&num=100&q=", u"",
                             u"utf-8", u"<font color=\"green\">[^<]+k</font>"};
// clang-format on

QString URLencode(const QString &text) {
    return percentEncodedGbk(text);
}

Recipe rankRecipe(const RankEngine &engine) {
    Recipe recipe =
        positionRecipe({literalPiece(QString::fromUtf16(engine.path)),
                        inputPiece(RecipeInput::Keyword, InputForm::PercentGbk),
                        literalPiece(QString::fromUtf16(engine.suffix))},
                       QString::fromUtf16(engine.charset), QString::fromUtf16(engine.entryPattern));
    // The endpoint is set here, after positionRecipe, because only the engine names one;
    // phFinding's recipes ask a literal address instead.
    recipe.endpoint = endpointName(engine.endpoint);
    return recipe;
}

QString getph(const QString &site, const QString &address, const QString &keyword,
              const QString &charset, const QString &pattern) {
    return phFinding(site, address, keyword, charset, pattern).text;
}

Finding phFinding(const QString &site, const QString &address, const QString &keyword,
                  const QString &charset, const QString &pattern) {
    // The address is one literal piece, so the keyword is never put into it; it reaches the recipe
    // only to be unwrapped from the bold tags.
    return findWith(positionRecipe({literalPiece(address)}, charset, pattern), {site, keyword}, {});
}

QString phFromPage(const QString &site, const QString &page, const QString &keyword,
                   const QString &pattern) {
    // The recipe has no address and no charset because the page text is handed over, so nothing is
    // fetched or decoded.
    return textOnPage(positionRecipe({}, {}, pattern), page, {site, keyword});
}

Finding rankFinding(const RankEngine &engine, const QString &site, const QString &keyword) {
    return ask(rankRecipe(engine), {site, keyword});
}

} // namespace tolvera
