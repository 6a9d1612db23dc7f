#include "shell/placeholder.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace tolvera {

Placeholder::Placeholder(QLineEdit *box, QString text)
    : QObject(box)
    , box_(box)
    , text_(std::move(text)) {
    box_->installEventFilter(this);
}

void Placeholder::put() {
    box_->setText(text_);
}

bool Placeholder::isShown() const {
    return box_->text().trimmed() == text_;
}

void Placeholder::onClick() {
    if (isShown())
        box_->clear();
}

void Placeholder::onExit() {
    if (box_->text().trimmed().isEmpty())
        put();
}

namespace {

// The focus leaves for another control of the window, not for another window or
// for a popup (the box's own context menu among them): the user comes back to the
// box as they left it, to paste what they went to copy.
bool movesToAnotherControl(const QFocusEvent *focus) {
    return focus->reason() != Qt::ActiveWindowFocusReason &&
           focus->reason() != Qt::PopupFocusReason;
}

} // namespace

bool Placeholder::eventFilter(QObject *watched, QEvent *event) {
    if (watched != box_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        onClick();
        break;
    case QEvent::KeyPress:
        // Pasting into a box that shows its placeholder replaces it, as a click would.
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste))
            onClick();
        break;
    case QEvent::FocusOut:
        if (movesToAnotherControl(static_cast<QFocusEvent *>(event)))
            onExit();
        break;
    default:
        break;
    }
    return false;
}

} // namespace tolvera
