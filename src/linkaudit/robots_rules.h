#pragma once

#include <QString>

namespace tolvera {

// Whether a site's robots.txt shuts the whole site ("Disallow: /") to Baiduspider
// or to Googlebot, by name or as every robot ("*"). Each of the two engines reads
// the group that names it when there is one and the "*" group otherwise, so a shut
// "*" group keeps out only an engine without an open group of its own. A file that
// holds no rules, an HTML page served in place of robots.txt among them, shuts nothing.
bool robotsForbidsSite(const QString &robotsTxt);

} // namespace tolvera
