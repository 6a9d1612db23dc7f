#pragma once

#include "fetch/finding.h"
#include "fetch/recipe.h"

#include <QString>

namespace tolvera {

// A recipe asked at the endpoint its name stands for (findWith with the
// endpoint's current scheme and host). An endpoint name this program does not know
// gives the recipe's error text as a bad address, without asking. Never throws.
Finding ask(const Recipe &recipe, const RecipeInputs &inputs);

// The address ask would fetch: the endpoint's scheme and host, then the recipe's
// address with the inputs put in. Empty for an unknown endpoint name.
QString askedAddress(const Recipe &recipe, const RecipeInputs &inputs);

} // namespace tolvera
