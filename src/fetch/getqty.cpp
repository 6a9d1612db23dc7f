#include "fetch/getqty.h"

#include "fetch/recipe_frame.h"

namespace tolvera {

namespace {

// replacestr as a cut: the class name of the ChinaRank span carries a digit of its
// own, so it goes before the digits are kept.
const std::vector<CutStep> &digitsCut() {
    // Never destroyed, as every recipe table: a worker may still cut while the program exits.
    static const std::vector<CutStep> &steps = *new std::vector<CutStep>{
        {CutKind::Remove, {literalPiece(QStringLiteral("rank_font_y2"))}},
        {CutKind::KeepOnly, {literalPiece(QStringLiteral(",0123456789"))}},
        {CutKind::Remove, {literalPiece(QStringLiteral(","))}},
    };
    return steps;
}

} // namespace

Recipe qtyRecipe(const RecipeText &address, const QString &charset, const QString &pattern) {
    Recipe recipe;
    recipe.address = address;
    recipe.charset = charset;
    recipe.pattern = {literalPiece(pattern)};
    recipe.cut = digitsCut();
    recipe.noMatchText = QStringLiteral("0");
    recipe.errorText = QStringLiteral("0");
    return recipe;
}

QString getqty(const QString &address, const QString &charset, const QString &pattern) {
    return qtyFinding(address, charset, pattern).text;
}

Finding qtyFinding(const QString &address, const QString &charset, const QString &pattern) {
    return findWith(qtyRecipe({literalPiece(address)}, charset, pattern), {}, {});
}

QString qtyFromPage(const QString &page, const QString &pattern) {
    return textOnPage(qtyRecipe({}, {}, pattern), page, {});
}

QString replacestr(const QString &text) {
    return cutText(digitsCut(), text, {});
}

} // namespace tolvera
