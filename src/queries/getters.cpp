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
    return ask(pageRankRecipe(), {site, {}});
}

Finding srFinding(const QString &site) {
    return ask(sogouRankRecipe(), {site, {}});
}

Finding wordpmFinding(const QString &site) {
    return ask(worldRankRecipe(), {site, {}});
}

Finding titleFinding(const QString &address) {
    return ask(titleRecipe(), {address, {}});
}

QString prFromPage(const QString &page) {
    return textOnPage(pageRankRecipe(), page, {});
}

QString srFromPage(const QString &page) {
    return textOnPage(sogouRankRecipe(), page, {});
}

QString wordpmFromPage(const QString &page, const QString &site) {
    return textOnPage(worldRankRecipe(), page, {site, {}});
}

QString titleFromPage(const QString &page) {
    return textOnPage(titleRecipe(), page, {});
}

} // namespace tolvera
