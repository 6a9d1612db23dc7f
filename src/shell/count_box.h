#pragma once

#include "history/figure_change.h"

#include <QFont>
#include <QLineEdit>
#include <QRectF>
#include <QSize>

namespace tolvera {

// Where a count box draws its text and its trend arrow. A count of ten digits is
// wider than the box at the box's own font, so the box works out a place for
// both: the arrow beside the digits where they leave room for it (smaller where
// they leave less), else a small mark in the box's top right corner above the
// digits; the font steps down only
// where the digits alone do not fit, and only as far as they need.
struct CountBoxLayout {
    QFont font;       // the box's font, or a smaller size of it
    QString shown;    // the text as drawn: whole, unless even the smallest font cannot hold it
    QPointF origin;   // where the text's baseline starts
    QRectF text;      // the ink of the drawn text, in the box's coordinates
    QRectF arrow;     // empty when the box shows no arrow
    bool cut = false; // the text is shown elided; the tooltip holds it whole
};

// The layout of `text` in a box of `size` at `font`, with or without an arrow.
CountBoxLayout layOutCountBox(const QFont &font, const QSize &size, const QString &text,
                              bool arrow);

// A read-only count of the count grid. It is a QLineEdit to everything that asks
// (its class name, text() and palette are a line edit's); only its painting
// differs: it draws the text and the arrow where layOutCountBox puts them, so no
// digit ever hides under the arrow or past the box's edge. No Q_OBJECT, on purpose:
// the class's meta-object, and so its class name, stay QLineEdit's.
class CountBox : public QLineEdit {
public:
    CountBox();

    void setTrend(Trend trend);
    Trend trend() const { return trend_; }
    // Where the box draws its text and arrow now (named apart from QWidget::layout()).
    CountBoxLayout countLayout() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    Trend trend_ = Trend::None;
};

} // namespace tolvera
