/*
 * Thin wrappers over the Snapshot getter recipe: getkz and kzFinding fetch the address's Baidu
 * page and cut it, while kzFromPage cuts a page already in hand.
 */
#include "queries/getkz.h"

#include "fetch/recipe_frame.h"
#include "queries/getter_recipes.h"
#include "queries/recipe_asking.h"

namespace tolvera {

QString getkz(const QString &address) {
    return kzFinding(address).text;
}

Finding kzFinding(const QString &address) {
    return ask(getterRecipe(Getter::Snapshot), {address, {}});
}

QString kzFromPage(const QString &page, const QString &address) {
    return textOnPage(getterRecipe(Getter::Snapshot), page, {address, {}});
}

} // namespace tolvera
