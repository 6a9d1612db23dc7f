#pragma once

#include "fetch/recipe.h"

namespace tolvera {

// The recipes of the getters: each one page, one pattern, one match and a cut of
// exact removals. The site (or, for the title, the complete address) is the input.
enum class Getter {
    PageRank,  // getpr
    SogouRank, // getsr
    WorldRank, // getwordpm
    Title,     // gettitle
    Snapshot,  // getkz
};
inline constexpr int kGetterCount = static_cast<int>(Getter::Snapshot) + 1;

const Recipe &getterRecipe(Getter which);

// The figure key a rule names the getter by ("pagerank", "baidu_snapshot" ...).
const char *getterKey(Getter which);

} // namespace tolvera
