#pragma once

#include "link_pages.h"
#include "simulated_web.h"

#include <QString>
#include <vector>

namespace demo {

inline constexpr char kSampleSite[] = "shop.localhost";
inline constexpr char kSampleKeyword[] = "绿茶";

// The sample site's friends: every one with a PageRank, one without a link back,
// and the ways a link back can pass no weight: a nofollow link, a page that says
// nofollow, a robots.txt that keeps Baiduspider out; the site's own link to one
// friend is sponsored.
const std::vector<fakeweb::FriendSite> &demoFriends();

// Why the friend's link back passes no weight, as the audit's reason bits: what
// its page, its link and its robots.txt are made to say.
unsigned noWeightOf(const fakeweb::FriendSite &site);

// Serves the sample site, its friends and its keyword, and the two services that
// fail as real ones do: Yahoo's site explorer answers 503, and ChinaRank a page
// that asks for a captcha instead of the rank.
void installDemoWeb(fakeweb::SimulatedWeb &web);

// The figures that fail on purpose, and how: the demo shows what a failed and a
// doubtful figure look like.
struct ExpectedFailure {
    const char *control;
    bool doubtful; // a page without the value, rather than an error status
};
const std::vector<ExpectedFailure> &expectedFailures();

} // namespace demo
