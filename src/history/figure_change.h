#pragma once

#include "records/run_record.h"

#include <QDateTime>
#include <QString>

namespace tolvera {

// Which way a figure moved since the same site's previous run: Better for a count
// that rose, or for a keyword position or a site's world or national rank that came
// nearer the top (a smaller number; a position's "0", not in the first hundred,
// ranks below 100). None when it held, or when either figure is no value (a
// failure, "can not get"). The arrow points up for Better.
enum class Trend { None, Better, Worse };

// A keyword position: "0" is not in the first hundred.
bool isKeywordPosition(FigureId id);

// Whether a smaller value is the better one: a keyword position, or a site's world
// or national rank.
bool smallerIsBetter(FigureId id);

struct FigureChange {
    Trend trend = Trend::None;
    bool rose = false; // the number itself grew (a position's number too)
    // The tooltip's line on the previous run: "上次 2026-12-01：1,234,567（+1,204）".
    QString line;
};

// The figure now against the same figure in the previous run, which started at
// `before`. A figure that did not come in the previous run has nothing to say.
FigureChange changeSince(FigureId id, const FigureValue &now, const FigureValue *previous,
                         const QDateTime &before);

// A whole number with thousands separators, "1,234,567"; any other text as it is.
QString groupedNumber(const QString &text);

} // namespace tolvera
