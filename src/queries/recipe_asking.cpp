#include "queries/recipe_asking.h"

#include "fetch/recipe_frame.h"
#include "queries/endpoints.h"

#include <optional>

namespace tolvera {

namespace {

// The scheme and host the recipe's address follows: nothing for a recipe whose
// address is complete, none at all for a name no endpoint has.
std::optional<QString> baseOf(const Recipe &recipe) {
    if (recipe.endpoint.isEmpty())
        return QString();
    if (const std::optional<Endpoint> which = endpointByName(recipe.endpoint))
        return endpoint(*which);
    return std::nullopt;
}

} // namespace

Finding ask(const Recipe &recipe, const RecipeInputs &inputs) {
    const std::optional<QString> base = baseOf(recipe);
    if (!base)
        return {recipe.errorText, {FailureKind::BadAddress}, {}};
    return findWith(recipe, inputs, *base);
}

QString askedAddress(const Recipe &recipe, const RecipeInputs &inputs) {
    const std::optional<QString> base = baseOf(recipe);
    return base ? *base + spliced(recipe.address, inputs) : QString();
}

} // namespace tolvera
