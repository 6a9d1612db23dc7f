#pragma once

#include <QString>
#include <vector>

namespace tolvera {

// A recipe is everything that sets one query apart from the others: where it asks,
// how it reads the page and how it cuts the value out of one match. It is plain
// data (texts, numbers, names): a table in the code fills it today, and a rule file
// can fill it the same way, so no step of it is a function.

// Which text of the query a piece of a recipe takes.
enum class RecipeInput {
    None,    // the piece is its literal
    Site,    // the site (or complete address) the query is about
    Keyword, // the keyword of a ranking
};

// The form in which an input goes into a text. Nothing is ever escaped: in a
// pattern a dot of the site matches any character, and a bracket in it can make
// the pattern invalid, as the services' callers have always had it.
enum class InputForm {
    AsGiven,
    WithoutWww, // every "www." removed, exact and case-sensitive
    Trimmed,    // characters with codes 0 to 32 removed at both ends
    PercentGbk, // every GB18030 byte as "%XX" with upper-case hex (URLencode)
};

// One piece of a recipe's text: its literal, or an input in a form.
struct TextPiece {
    QString literal;
    RecipeInput input = RecipeInput::None;
    InputForm form = InputForm::AsGiven;
};

// A text of a recipe: its pieces joined in order, with nothing between them.
using RecipeText = std::vector<TextPiece>;

inline TextPiece literalPiece(QString text) {
    return {std::move(text), RecipeInput::None, InputForm::AsGiven};
}
inline TextPiece inputPiece(RecipeInput input, InputForm form = InputForm::AsGiven) {
    return {{}, input, form};
}

// One step of the cut that turns the chosen match into the value. Every step works
// on the output of the one before.
enum class CutKind {
    Remove,   // delete every occurrence of `text` (exact, case-sensitive); an empty text deletes
              // nothing
    KeepOnly, // keep only the characters that occur in `text`, in their order
    KeepLast, // keep the last `count` characters; a surrogate pair is one character
    Trim,     // remove characters with codes 0 to 32 at both ends
};

struct CutStep {
    CutKind kind = CutKind::Remove;
    RecipeText text;
    int count = 1;
};

// Which match gives the value.
enum class PickKind {
    Match,    // the match numbered `item` (from 0), cut by the recipe's steps; an item
              // beyond the matches is the pattern object's error
    Position, // the number (from 1) of the first match that holds `needle` as an exact
              // substring, "0" when none does; the cut is not used
};

struct Pick {
    PickKind kind = PickKind::Match;
    int item = 0;
    RecipeText needle;
};

// Before matching, every `open` + inner + `close` of the page text becomes the inner
// text alone (exact, left to right), so that a line where the engine set a word in
// bold matches a pattern that allows no inner tag. Nothing happens while the inner
// text is empty, which is also how a recipe says it unwraps nothing.
struct Unwrap {
    QString open;
    QString close;
    RecipeText inner;
};

struct Recipe {
    QString endpoint;   // the name of the endpoint the address starts with ("EP_BAIDU"),
                        // empty when the address is complete in itself
    RecipeText address; // follows the endpoint's scheme and host
    QString charset;    // the page's character set when it declares none
    Unwrap unwrap;
    RecipeText pattern;
    bool ignoreCase = true; // Global and Multiline are always on
    Pick pick;
    std::vector<CutStep> cut;
    QString noMatchText; // the pattern finds nothing, a page that never came included
    QString errorText;   // the pattern object fails: an invalid pattern, a missing item
};

// The texts a query is asked with.
struct RecipeInputs {
    QString site;
    QString keyword;
};

} // namespace tolvera
