/*
 * Runs one recipe from start to finish. findWith joins the endpoint base with the spliced address
 * and fetches the page. findOnPage unwraps the page text and matches the spliced pattern through
 * matchPage. picked then either counts to the first match that holds the needle or cuts one match
 * through cutText. No state is kept between calls, and the catches in findOnPage and findWith turn
 * any exception into the recipe's error text.
 */
#include "fetch/recipe_frame.h"

#include "fetch/text.h"

namespace tolvera {

namespace {

QString inputText(RecipeInput input, const RecipeInputs &inputs) {
    switch (input) {
    case RecipeInput::Site:
        return inputs.site;
    case RecipeInput::Keyword:
        return inputs.keyword;
    case RecipeInput::None:
        break;
    }
    return {};
}

QString inForm(QString text, InputForm form) {
    switch (form) {
    case InputForm::AsGiven:
        return text;
    case InputForm::WithoutWww:
        return text.remove(QStringLiteral("www."));
    case InputForm::Trimmed:
        return trimControls(text);
    case InputForm::PercentGbk:
        return percentEncodedGbk(text);
    }
    return text;
}

// "12,345 results" with kept "0123456789" gives "12345"; an empty kept gives an empty result.
QString keepOnly(const QString &text, const QString &kept) {
    QString result;
    for (const QChar c : text)
        if (kept.contains(c))
            result.append(c);
    return result;
}

// Steps back two units over a low surrogate: "ab😀" (four units) with count 1 stops at 2 and keeps
// the emoji whole; a count past the text keeps all of it, and zero keeps nothing.
QString keepLast(const QString &text, int count) {
    qsizetype start = text.size();
    for (int i = 0; i < count && start > 0; ++i)
        start -= start >= 2 && text.at(start - 1).isLowSurrogate() ? 2 : 1;
    return text.mid(start);
}

QString cutStep(const CutStep &step, QString text, const RecipeInputs &inputs) {
    switch (step.kind) {
    case CutKind::Remove:
        if (const QString removed = spliced(step.text, inputs); !removed.isEmpty())
            text.remove(removed);
        return text;
    case CutKind::KeepOnly:
        return keepOnly(text, spliced(step.text, inputs));
    case CutKind::KeepLast:
        return keepLast(text, step.count);
    case CutKind::Trim:
        return trimControls(text);
    }
    return text;
}

// With open "<b>", close "</b>" and the keyword "seo" as inner, every "<b>seo</b>" becomes "seo",
// while other bold words stay wrapped.
QString unwrapped(const Unwrap &unwrap, QString page, const RecipeInputs &inputs) {
    const QString inner = spliced(unwrap.inner, inputs);
    if (inner.isEmpty())
        return page;
    return page.replace(unwrap.open + inner + unwrap.close, inner);
}

// The value the pick takes from the matches.
QString picked(const Recipe &recipe, const TMatchCollection &matches, const RecipeInputs &inputs) {
    if (recipe.pick.kind == PickKind::Position) {
        const QString needle = spliced(recipe.pick.needle, inputs);
        // The first match in page order that holds the needle wins.
        for (int i = 0; i < matches.Count(); ++i)
            if (matches.Item(i).Value().contains(needle))
                return QString::number(i + 1);
        return QStringLiteral("0");
    }
    // An item beyond the matches fails inside the pattern object, and findOnPage's catch turns
    // that into the recipe's error text.
    return cutText(recipe.cut, matches.Item(recipe.pick.item).Value(), inputs);
}

} // namespace

QString spliced(const RecipeText &text, const RecipeInputs &inputs) {
    if (text.size() == 1 && text.front().input == RecipeInput::None)
        return text.front().literal; // shared, not copied: most texts are one literal
    QString joined;
    for (const TextPiece &piece : text)
        joined += piece.input == RecipeInput::None
                      ? piece.literal
                      : inForm(inputText(piece.input, inputs), piece.form);
    return joined;
}

QString cutText(const std::vector<CutStep> &steps, QString text, const RecipeInputs &inputs) {
    for (const CutStep &step : steps)
        text = cutStep(step, std::move(text), inputs);
    return text;
}

std::optional<TMatchCollection> matchPage(const QString &pattern, bool ignoreCase,
                                          const QString &page) {
    TRegExp re;
    re.Global = true;
    re.Multiline = true;
    re.IgnoreCase = ignoreCase;
    re.Pattern = pattern;
    if (!re.Test(page))
        return std::nullopt;
    return re.Execute(page);
}

Finding findOnPage(const Recipe &recipe, const FetchedPage &page, const RecipeInputs &inputs) {
    try {
        const QString text = unwrapped(recipe.unwrap, page.text, inputs);
        const std::optional<TMatchCollection> matches =
            matchPage(spliced(recipe.pattern, inputs), recipe.ignoreCase, text);
        // A failed fetch finds nothing, so this no-match branch carries the page's own cause from
        // missing().
        if (!matches)
            return {recipe.noMatchText, page.missing(), {}};
        return {picked(recipe, *matches, inputs), {}, {}};
    } catch (...) {
        return {recipe.errorText, {FailureKind::PatternError}, {}};
    }
}

QString textOnPage(const Recipe &recipe, const QString &page, const RecipeInputs &inputs) {
    // The page is wrapped with no failure, so a no-match has no cause; only the text is returned.
    return findOnPage(recipe, {page, {}, 0}, inputs).text;
}

Finding findWith(const Recipe &recipe, const RecipeInputs &inputs, const QString &base) {
    try {
        const QString address = base + spliced(recipe.address, inputs);
        Finding found = findOnPage(recipe, fetchPage(address, recipe.charset), inputs);
        found.address = address;
        return found;
    } catch (...) {
        return {recipe.errorText, {FailureKind::PatternError}, {}};
    }
}

} // namespace tolvera
