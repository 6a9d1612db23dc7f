#pragma once

#include "fetch/recipe.h"

namespace tolvera {

// The recipes of the getters: each one page, one pattern, one match and a cut of
// exact removals. The site (or, for the title, the complete address) is the input.
const Recipe &pageRankRecipe();  // getpr
const Recipe &sogouRankRecipe(); // getsr
const Recipe &worldRankRecipe(); // getwordpm
const Recipe &titleRecipe();     // gettitle
const Recipe &snapshotRecipe();  // getkz

} // namespace tolvera
