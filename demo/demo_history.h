#pragma once

#include "simulated_web.h"

#include <QString>

namespace demo {

// Fills the demo's own history store (the file is made anew on every start) with
// 90 days of the sample site's runs ending yesterday: a daily site run whose Baidu
// count dips and recovers, with one day the engine failed; a daily keyword ranking
// climbing towards today's places; a weekly friend-link audit in which one friend
// still links back and today's newest friend is not yet there. Deterministic, and
// made of the simulated web's own figures, so today's runs show arrows and
// changes beside every figure. False when the store could not be written.
bool seedDemoHistory(const QString &file, fakeweb::SimulatedWeb &web);

} // namespace demo
