#pragma once

#include <QString>

namespace tolvera {

// Whether a friend link passes ranking weight to the site it points at. A link does
// not when its own tag says so (rel="nofollow", "sponsored" or "ugc") or when the
// page it stands on tells every robot not to follow its links.

// The opening tag that holds position `at` of the page: from the last '<' at or
// before `at` through the first '>' at or after it (to the end of the page when no
// '>' follows). Empty when `at` stands outside every tag: no '<' before it, or a
// '>' closes the tag before reaching it.
QString enclosingTag(const QString &page, qsizetype at);

// True when the tag's rel attribute holds the token nofollow, sponsored or ugc.
// Only the tag's own rel counts, wherever it stands among the attributes: text
// inside another attribute's value and attributes such as data-rel do not.
bool relPassesNoWeight(const QString &tag);

// True when the page has a <meta name="robots"> (or "baiduspider", "googlebot")
// whose content includes nofollow or none, so that no link on it is followed.
bool metaRobotsNofollow(const QString &page);

} // namespace tolvera
