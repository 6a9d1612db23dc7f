/*
 * Maps the overview's clickable controls to the address a click opens. launcherControls lists them
 * once: Image1, the engine images from kEngineNames, then thirty TXT cells (six rows for each of
 * five engine codes). launcherAddress checks Image1 first, then the engine images, then the count
 * query behind a cell.
 */
#include "shell/launchers.h"

#include "queries/count_queries.h"
#include "queries/endpoints.h"
#include "shell/figure_controls.h"

#include <array>

namespace tolvera {

namespace {

struct EngineName {
    const char *control;
    Endpoint home;
};
// Each engine image opens its endpoint's home page, with a slash appended.
constexpr std::array<EngineName, 5> kEngineNames = {{
    {"Image2", EP_BAIDU},
    {"Image3", EP_GOOGLE_HK},
    {"Image4", EP_YAHOO_SITEMAP},
    {"Image5", EP_SOGOU},
    {"Image6", EP_YOUDAO},
}};

// Yahoo has no time windows: its four window cells open the back-link page.
constexpr std::array<const char *, 4> kYahooWindowCells = {"TXTYH3", "TXTYH4", "TXTYH5", "TXTYH6"};

// The Yahoo window cells are checked before figureOfControl; any other cell goes through its
// figure to a count query, and no count or CQ_CHINARANK gives nothing.
std::optional<CountQuery> countBehind(const QString &control) {
    for (const char *cell : kYahooWindowCells)
        if (control == QLatin1String(cell))
            return CQ_YAHOO_LINK;
    const std::optional<CountQuery> row = countOf(figureOfControl(control));
    if (!row || *row == CQ_CHINARANK)
        return std::nullopt; // the national rank is no link
    return row;
}

} // namespace

const QStringList &launcherControls() {
    static const QStringList controls = [] {
        QStringList names{QStringLiteral("Image1")};
        for (const EngineName &engine : kEngineNames)
            names << QLatin1String(engine.control);
        // The engine code BD with row 3 gives TXTBD3.
        for (const char *engine : {"BD", "GG", "YH", "SG", "YD"})
            for (int row = 1; row <= 6; ++row)
                names << QStringLiteral("TXT%1%2").arg(QLatin1String(engine)).arg(row);
        return names;
    }();
    return controls;
}

std::optional<QString> launcherAddress(const QString &control, const QString &domain) {
    if (control == QLatin1String("Image1")) {
        // The thumbnail opens the domain text as given, and only when that text is not empty.
        if (domain.isEmpty())
            return std::nullopt;
        return domain;
    }
    for (const EngineName &engine : kEngineNames)
        if (control == QLatin1String(engine.control))
            return endpoint(engine.home) + QLatin1Char('/');
    // A cell with a count behind it opens that count's request address for the domain.
    if (const std::optional<CountQuery> row = countBehind(control))
        return countAddress(*row, domain);
    return std::nullopt;
}

} // namespace tolvera
