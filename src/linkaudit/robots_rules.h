#pragma once

#include <QByteArrayView>
#include <QString>

namespace tolvera {

// Which robots a site's robots.txt keeps out of its home page "/". Each engine
// obeys the groups that name it, merged, when there are any, and the "*" groups
// otherwise; otherRobots is what every robot without a group of its own obeys.
struct HomePageBarred {
    bool baiduspider = false;
    bool googlebot = false;
    bool otherRobots = false;

    bool operator==(const HomePageBarred &) const = default;
};

// Reads a robots.txt as the engines read it, from its bytes (UTF-8 by definition,
// whatever a server declares): a byte-order mark, whole or cut short, is skipped;
// CR, LF and CR LF end a line; '#' starts a comment; field names and product
// tokens ignore letter case. A rule's path is a pattern in which '*' stands for
// any run of characters and a final '$' for the end of the path; of the matching
// rules the longest (in octets) decides, an Allow on a tie, and a path no rule
// matches is open. A file that holds no rules, an HTML page served in place of
// robots.txt among them, keeps nobody out. Time linear in the file's size.
HomePageBarred robotsBarHomePage(QByteArrayView robotsTxt);

// Whether the robots.txt keeps Baiduspider or Googlebot out of the home page, by
// name or as robots without a group of their own: then a link on the site passes
// no weight to anyone.
bool robotsFileForbidsSite(QByteArrayView robotsTxt);

// The same for a robots.txt already decoded, read as its UTF-8.
bool robotsForbidsSite(const QString &robotsTxt);

} // namespace tolvera
