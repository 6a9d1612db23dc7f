#pragma once

#include "history/figure_change.h"

class QPainter;
class QRectF;
class QWidget;

namespace tolvera {

// A small painted arrow (about 7 px: green up, red down) in a right margin of a box
// or a label, saying which way its figure moved since the site's previous run. The
// text keeps its place and its whole width: the box makes room for the arrow
// rather than covering a digit. A count box draws the arrow itself, where its
// digits leave room for it. Trend::None takes the arrow away.
void showTrend(QWidget *field, Trend trend);

// Paints the arrow of `trend` filling `room`.
void drawTrendArrow(QPainter &painter, const QRectF &room, Trend trend);

// Which way the field's arrow points now; None when it has none (for tests).
Trend shownTrend(const QWidget *field);

} // namespace tolvera
