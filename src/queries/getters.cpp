/*
 * Each getter runs its fixed recipe from getterRecipe. The Finding functions fetch through ask,
 * with the site or address as the recipe's site input. The plain getters keep only that Finding's
 * text. The FromPage functions apply the same recipe's steps through textOnPage to a page already
 * in hand, without fetching.
 */
#include "queries/getters.h"

#include "fetch/recipe_frame.h"
#include "queries/getter_recipes.h"
#include "queries/recipe_asking.h"

namespace tolvera {

QString getpr(const QString &site) {
    return prFinding(site).text;
}

QString getsr(const QString &site) {
    return srFinding(site).text;
}

QString getwordpm(const QString &site) {
    return wordpmFinding(site).text;
}

QString gettitle(const QString &address) {
    return titleFinding(address).text;
}

Finding prFinding(const QString &site) {
    return ask(getterRecipe(Getter::PageRank), {site, {}});
}

Finding srFinding(const QString &site) {
    return ask(getterRecipe(Getter::SogouRank), {site, {}});
}

Finding wordpmFinding(const QString &site) {
    return ask(getterRecipe(Getter::WorldRank), {site, {}});
}

Finding titleFinding(const QString &address) {
    return ask(getterRecipe(Getter::Title), {address, {}});
}

QString prFromPage(const QString &page) {
    return textOnPage(getterRecipe(Getter::PageRank), page, {});
}

QString srFromPage(const QString &page) {
    return textOnPage(getterRecipe(Getter::SogouRank), page, {});
}

// Only the world rank passes the site to textOnPage; the other FromPage getters pass empty inputs.
QString wordpmFromPage(const QString &page, const QString &site) {
    return textOnPage(getterRecipe(Getter::WorldRank), page, {site, {}});
}

QString titleFromPage(const QString &page) {
    return textOnPage(getterRecipe(Getter::Title), page, {});
}

} // namespace tolvera
