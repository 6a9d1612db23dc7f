#include "shell/count_box.h"

#include "shell/shown_value.h"
#include "shell/trend_arrow.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>
#include <optional>

namespace tolvera {

namespace {

constexpr qreal kInset = 2;     // a line edit's own inset: a count starts where it always did
constexpr qreal kRightRoom = 1; // between the arrow (or the text) and the box's right edge
constexpr int kSmallestPixels = 7;

// The places an arrow can take, the first that leaves the digits whole wins: beside
// them at its full size, beside them smaller, or smaller still above their right end.
struct ArrowPlace {
    QSizeF size;
    qreal gap; // to the digits' ink
    bool above;
};
constexpr ArrowPlace kArrowPlaces[] = {
    {{7, 7}, 2, false},
    {{5, 5}, 1, false},
    {{7, 3}, 1, true}, // flat, at the box's top edge: the digits keep their font below it
};

QRectF arrowRect(const ArrowPlace &place, const QSize &size) {
    const qreal left = size.width() - kRightRoom - place.size.width();
    const qreal top = place.above ? 0 : (size.height() - place.size.height()) / 2;
    return {QPointF(left, top), place.size};
}

int pixelsOf(const QFont &font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

// The text at one font size, as ink around its baseline start.
struct Measured {
    QFont font;
    QRectF ink; // relative to the baseline start
    qreal centredBaseline = 0;
    qreal left = 0; // the baseline start's x: the inset, or more for a glyph reaching left
};

Measured measure(const QFont &base, int pixels, const QSize &size, const QString &text) {
    Measured m;
    m.font = base;
    m.font.setPixelSize(pixels);
    const QFontMetricsF metrics(m.font);
    m.ink = metrics.tightBoundingRect(text);
    m.centredBaseline = (size.height() - metrics.height()) / 2 + metrics.ascent();
    m.left = std::max(kInset, -m.ink.left());
    return m;
}

// The baseline that keeps the ink between `top` and the box's bottom, as near the
// centred one as it can; none when the ink is taller than that room or reaches
// past `right`.
std::optional<qreal> baselineWithin(const Measured &m, const QSize &size, qreal top, qreal right) {
    if (m.left + m.ink.right() > right || m.ink.height() > size.height() - top)
        return std::nullopt;
    return std::clamp(m.centredBaseline, top - m.ink.top(), size.height() - m.ink.bottom());
}

CountBoxLayout placed(const Measured &m, const QString &shown, qreal baseline, QRectF arrow) {
    const QPointF origin(m.left, baseline);
    return {m.font, shown, origin, m.ink.translated(origin), arrow, false};
}

// The layout at one font size, when the text fits there whole.
std::optional<CountBoxLayout> layOutAt(const Measured &m, const QSize &size, const QString &text,
                                       bool arrow) {
    const qreal right = size.width() - kRightRoom;
    const std::optional<qreal> alone = baselineWithin(m, size, 0, right);
    if (!alone)
        return std::nullopt; // the digits alone do not fit: a smaller font
    if (!arrow)
        return placed(m, text, *alone, {});
    for (const ArrowPlace &place : kArrowPlaces) {
        const QRectF room = arrowRect(place, size);
        const auto baseline = place.above
                                  ? baselineWithin(m, size, room.bottom() + place.gap, right)
                                  : baselineWithin(m, size, 0, room.left() - place.gap);
        if (baseline)
            return placed(m, text, *baseline, room);
    }
    return std::nullopt;
}

// Even the smallest font cannot hold the text: its start, elided, beside the arrow.
CountBoxLayout elidedLayout(const QFont &base, const QSize &size, const QString &text, bool arrow) {
    const ArrowPlace &place = kArrowPlaces[0];
    const QRectF beside = arrow ? arrowRect(place, size) : QRectF();
    const qreal right = arrow ? beside.left() - place.gap : size.width() - kRightRoom;
    QFont font = base;
    font.setPixelSize(kSmallestPixels);
    const QString shown =
        QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max<qreal>(0, right - kInset));
    const Measured m = measure(base, kSmallestPixels, size, shown);
    const qreal baseline = baselineWithin(m, size, 0, right).value_or(m.centredBaseline);
    CountBoxLayout layout = placed(m, shown, baseline, beside);
    layout.cut = true;
    return layout;
}

QString boxToolTip(const QString &whole, const QString &own) {
    return plainToolTip(own.isEmpty() ? whole : whole + u'\n' + own);
}

} // namespace

CountBoxLayout layOutCountBox(const QFont &font, const QSize &size, const QString &text,
                              bool arrow) {
    for (int pixels = pixelsOf(font); pixels >= kSmallestPixels; --pixels)
        if (auto layout = layOutAt(measure(font, pixels, size, text), size, text, arrow))
            return *layout;
    return elidedLayout(font, size, text, arrow);
}

CountBox::CountBox() = default;

void CountBox::setTrend(Trend trend) {
    if (trend == trend_)
        return;
    trend_ = trend;
    update();
}

CountBoxLayout CountBox::countLayout() const {
    return layOutCountBox(font(), size(), text(), trend_ != Trend::None);
}

void CountBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

    const CountBoxLayout layout = countLayout();
    QTextLayout line(layout.shown, layout.font);
    line.beginLayout();
    QTextLine only = line.createLine();
    line.endLayout();
    QList<QTextLayout::FormatRange> selection;
    if (hasSelectedText() && !layout.cut) {
        QTextLayout::FormatRange range;
        range.start = selectionStart();
        range.length = static_cast<int>(selectedText().size());
        range.format.setBackground(palette().brush(QPalette::Highlight));
        range.format.setForeground(palette().brush(QPalette::HighlightedText));
        selection << range;
    }
    painter.setPen(palette().color(QPalette::Text));
    line.draw(&painter, layout.origin - QPointF(0, only.ascent()), selection);
    if (trend_ != Trend::None)
        drawTrendArrow(painter, layout.arrow, trend_);
}

bool CountBox::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip && countLayout().cut) {
        const auto *help = static_cast<QHelpEvent *>(event);
        QToolTip::showText(help->globalPos(), boxToolTip(text(), toolTip()), this);
        return true;
    }
    return QLineEdit::event(event);
}

} // namespace tolvera
