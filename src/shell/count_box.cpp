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

constexpr qreal kInset = 2;       // a line edit's own inset: a count starts where it always did
constexpr qreal kRightRoom = 1;   // between the arrow (or the text) and the box's right edge
constexpr qreal kArrowSize = 7;   // the arrow beside the digits
constexpr qreal kArrowGap = 2;    // between the digits and that arrow
constexpr QSizeF kMarkSize{5, 4}; // the smaller mark above the digits' right end
constexpr qreal kMarkGap = 1;     // between that mark and the digits' ink
constexpr int kSmallestPixels = 7;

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

QRectF besideArrow(const QSize &size) {
    return {size.width() - kRightRoom - kArrowSize, (size.height() - kArrowSize) / 2, kArrowSize,
            kArrowSize};
}

QRectF cornerMark(const QSize &size) {
    return {QPointF(size.width() - kRightRoom - kMarkSize.width(), 1), kMarkSize};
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
    const QRectF beside = besideArrow(size);
    if (const auto y = baselineWithin(m, size, 0, beside.left() - kArrowGap))
        return placed(m, text, *y, beside);
    const QRectF mark = cornerMark(size);
    if (const auto y = baselineWithin(m, size, mark.bottom() + kMarkGap, right))
        return placed(m, text, *y, mark);
    return std::nullopt;
}

// Even the smallest font cannot hold the text: its start, elided, beside the arrow.
CountBoxLayout elidedLayout(const QFont &base, const QSize &size, const QString &text, bool arrow) {
    const QRectF beside = arrow ? besideArrow(size) : QRectF();
    const qreal right = arrow ? beside.left() - kArrowGap : size.width() - kRightRoom;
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

CountBoxLayout CountBox::layout() const {
    return layOutCountBox(font(), size(), text(), trend_ != Trend::None);
}

void CountBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

    const CountBoxLayout layout = this->layout();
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
    if (event->type() == QEvent::ToolTip && layout().cut) {
        const auto *help = static_cast<QHelpEvent *>(event);
        QToolTip::showText(help->globalPos(), boxToolTip(text(), toolTip()), this);
        return true;
    }
    return QLineEdit::event(event);
}

} // namespace tolvera
