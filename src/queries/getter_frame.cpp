/*
 * Runs one GetterRecipe: getterFinding builds the address, fetches it with the recipe's fallback
 * charset and hands the page to cutOnPage, which matches the pattern and cuts the chosen match.
 * Any exception becomes the recipe's error text marked PatternError, so callers never see one.
 */
#include "queries/getter_frame.h"

#include "fetch/gethtml.h"
#include "platform/tregexp.h"
#include "queries/result_texts.h"

namespace tolvera {

QString runGetter(const GetterRecipe &recipe, const QString &input) {
    return getterFinding(recipe, input).text;
}

Finding getterFinding(const GetterRecipe &recipe, const QString &input) {
    try {
        const QString address = recipe.address(input);
        Finding found =
            cutOnPage(recipe, fetchPage(address, QString::fromUtf16(recipe.charset)), input);
        found.address = address;
        return found;
    } catch (...) {
        return {QString::fromUtf16(recipe.errorText), {FailureKind::PatternError}, {}};
    }
}

Finding cutOnPage(const GetterRecipe &recipe, const FetchedPage &page, const QString &input) {
    try {
        TRegExp re;
        re.Global = true;
        re.Multiline = true;
        re.Pattern = recipe.pattern(input);
        re.IgnoreCase = true;
        // Testing the same text first lets Execute start at the first match; no match reports the
        // page's own missing cause, a failed fetch included.
        if (!re.Test(page.text))
            return {QString::fromUtf16(kNotFound), page.missing(), {}};
        return {recipe.cut(re.Execute(page.text).Item(recipe.item).Value(), input), {}, {}};
    } catch (...) {
        return {QString::fromUtf16(recipe.errorText), {FailureKind::PatternError}, {}};
    }
}

QString cutFromPage(const GetterRecipe &recipe, const QString &page, const QString &input) {
    return cutOnPage(recipe, {page, {}, 0}, input).text;
}

} // namespace tolvera
