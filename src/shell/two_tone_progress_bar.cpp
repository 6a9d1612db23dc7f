/*
 * Installs an event filter that takes over painting of a plain QProgressBar. The style draws the
 * groove and the chunk without text. The text is then drawn twice, each pass clipped to one part
 * of the bar and drawn in the other part's colour. The style sheet set in apply gives the style
 * the two colours, and the filter is a child of the bar, living as long as it does.
 */
#include "shell/two_tone_progress_bar.h"

#include <QEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <algorithm>
#include <utility>

namespace tolvera {

void TwoToneProgressBar::apply(QProgressBar *bar, const QColor &filled, const QColor &empty) {
    bar->setStyleSheet(QStringLiteral("QProgressBar { border: 0; background: %1; color: %2; } "
                                      "QProgressBar::chunk { background: %2; }")
                           .arg(empty.name(), filled.name()));
    // The filter is parented to the bar, so the bar owns and deletes it.
    bar->installEventFilter(new TwoToneProgressBar(bar, filled, empty));
}

TwoToneProgressBar::TwoToneProgressBar(QProgressBar *bar, const QColor &filled, const QColor &empty)
    : QObject(bar)
    , filled_(filled)
    , empty_(empty) {}

bool TwoToneProgressBar::eventFilter(QObject *watched, QEvent *event) {
    auto *bar = qobject_cast<QProgressBar *>(watched);
    if (!bar || event->type() != QEvent::Paint)
        return false;
    paint(bar);
    // Returning true stops the bar's own paint handling, so only this painting happens.
    return true;
}

void TwoToneProgressBar::paint(QProgressBar *bar) const {
    QStylePainter painter(bar);
    QStyleOptionProgressBar option;
    option.initFrom(bar);
    option.state |= QStyle::State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.progress = bar->value();
    option.textVisible = false; // the groove and the chunk only: the text comes below
    painter.drawControl(QStyle::CE_ProgressBar, option);
    if (!bar->isTextVisible())
        return;

    const QRect whole = bar->rect();
    // When minimum equals maximum the span is 0, and done is 0 instead of a division by zero.
    const int span = bar->maximum() - bar->minimum();
    const double done = span > 0 ? double(bar->value() - bar->minimum()) / span : 0.0;
    // A 200 px bar at 30 in a range of 0 to 100 splits at 60 px; values outside the range clamp to
    // 0 or to the full width.
    const int split = qRound(whole.width() * std::clamp(done, 0.0, 1.0));
    const QRect filledPart(whole.left(), whole.top(), split, whole.height());
    const QRect emptyPart(whole.left() + split, whole.top(), whole.width() - split, whole.height());
    for (const auto &[part, colour] :
         {std::pair{filledPart, empty_}, std::pair{emptyPart, filled_}}) {
        painter.save();
        painter.setClipRect(part);
        painter.setPen(colour);
        // Both passes lay the text out over the whole bar, so the two clipped halves line up
        // exactly.
        painter.drawText(whole, int(bar->alignment()), bar->text());
        painter.restore();
    }
}

} // namespace tolvera
