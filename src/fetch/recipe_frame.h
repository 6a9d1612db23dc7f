#pragma once

#include "fetch/finding.h"
#include "fetch/gethtml.h"
#include "fetch/recipe.h"
#include "platform/tregexp.h"

#include <QString>
#include <optional>
#include <vector>

namespace tolvera {

// The one frame every text query runs in: build the address, fetch the page, match
// the pattern, pick a match, cut the value. What differs between queries is the
// recipe's data. Stateless and safe on many threads at once.

// The recipe's address for the inputs, after `base` (the endpoint's scheme and host,
// or nothing), fetched and cut: the recipe's no-match text when the pattern finds
// nothing (a failed fetch included, with its cause), its error text when the pattern
// object fails. Never throws.
Finding findWith(const Recipe &recipe, const RecipeInputs &inputs, const QString &base);

// The recipe's match, pick and cut on a page that has arrived (or failed to): text
// and cause, no address. Never throws.
Finding findOnPage(const Recipe &recipe, const FetchedPage &page, const RecipeInputs &inputs);

// The same on a page text that has arrived (getHTML's text), no fetch.
QString textOnPage(const Recipe &recipe, const QString &page, const RecipeInputs &inputs);

// A recipe text with its inputs put in.
QString spliced(const RecipeText &text, const RecipeInputs &inputs);

// The cut's steps applied to a text in order.
QString cutText(const std::vector<CutStep> &steps, QString text, const RecipeInputs &inputs);

// Every match of the pattern on the page as every query searches (Global and
// Multiline on): nothing when there is none. Throws RegExpError for an invalid pattern.
std::optional<TMatchCollection> matchPage(const QString &pattern, bool ignoreCase,
                                          const QString &page);

} // namespace tolvera
