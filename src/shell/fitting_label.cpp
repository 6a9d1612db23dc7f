/*
 * Fits one line of label text into a width. The font shrinks one pixel at a time down to a floor,
 * and only when even the floor is too wide is the text elided. FittingLabel paints its plain
 * one-line text with that fit. When the text is shown cut, its tooltip holds the whole text ahead
 * of its own tooltip.
 */
#include "shell/fitting_label.h"

#include "shell/shown_value.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

namespace tolvera {

namespace {

// Smaller than this a Chinese character is no longer read at a glance: elide instead.
constexpr int kSmallestPixels = 9;

int pixelsOf(const QFont &font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

qreal widthOf(const QFont &font, const QString &text) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

} // namespace

LabelFit fitLabelText(const QFont &font, int width, const QString &text) {
    QFont sized = font;
    const int own = pixelsOf(font);
    // The floor is 9 pixels, or the font's own size when that is smaller. For example, a 12-pixel
    // font tries 12 down to 9, while a 7-pixel font tries only 7.
    for (int pixels = own; pixels >= std::min(own, kSmallestPixels); --pixels) {
        sized.setPixelSize(pixels);
        if (widthOf(sized, text) <= width)
            return {pixels == own ? font : sized, text, false};
    }
    // After the loop, sized holds the last size tried. The text counts as cut only when eliding
    // actually changed it.
    const QString shown = QFontMetricsF(sized).elidedText(text, Qt::ElideRight, width);
    return {sized, shown, shown != text};
}

LabelFit FittingLabel::fit() const {
    // Only the left and right margins narrow the width the text is fitted to. Painting also
    // removes the top and bottom margins.
    const QRect room = contentsRect().marginsRemoved(QMargins(margin(), 0, margin(), 0));
    return fitLabelText(font(), room.width(), text());
}

QString FittingLabel::shownToolTip() const {
    if (!fit().cut)
        return toolTip();
    return plainToolTip(toolTip().isEmpty() ? text() : text() + u'\n' + toolTip());
}

void FittingLabel::paintEvent(QPaintEvent *event) {
    // A picture, rich text or wrapped text is left to QLabel's own painting, without any fitting.
    if (!pixmap().isNull() || textFormat() == Qt::RichText || wordWrap()) {
        QLabel::paintEvent(event); // not a one-line text: the label's own painting
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const LabelFit fit = this->fit();
    painter.setFont(fit.font);
    const QRect room =
        contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), fit.shown, foregroundRole());
}

bool FittingLabel::event(QEvent *event) {
    // The tooltip is taken over only when the text is cut. Otherwise QLabel shows its own tooltip.
    if (event->type() == QEvent::ToolTip && fit().cut) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), shownToolTip(), this);
        return true;
    }
    return QLabel::event(event);
}

} // namespace tolvera
