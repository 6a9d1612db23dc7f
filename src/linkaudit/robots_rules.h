#pragma once

#include <QString>

namespace tolvera {

// Whether a site's robots.txt shuts the whole site ("Disallow: /") to every robot,
// to Baiduspider or to Googlebot. Each of the two engines reads the group that
// names it when there is one and the "*" group otherwise; a closed "*" group
// counts on its own. A file that holds no rules, an HTML page served in place of
// robots.txt among them, shuts nothing.
bool robotsForbidsSite(const QString &robotsTxt);

} // namespace tolvera
