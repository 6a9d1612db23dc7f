/*
 * Shows a figure's trend as a small painted triangle. A CountBox draws it itself through setTrend.
 * Any other box or label gets a TrendArrow child widget, found again by object name, plus a 9 px
 * right margin so the text does not run under it. Trend::None deletes that child and gives the
 * margin back.
 */
#include "shell/trend_arrow.h"

#include "shell/count_box.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace tolvera {

namespace {

constexpr int kArrowSize = 7;
// A 7 px arrow plus a 2 px gap makes a 9 px right margin.
constexpr int kMargin = kArrowSize + 2; // the room the field keeps for it

// Paints the arrow; lives inside the field, at its right edge, and lets every
// click through to the field.
class TrendArrow : public QWidget {
public:
    static constexpr char kName[] = "trendArrow";
    explicit TrendArrow(QWidget *field)
        : QWidget(field) {
        setObjectName(kName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(kArrowSize, kArrowSize);
    }
    Trend trend = Trend::None;

    void place() {
        const QWidget *field = parentWidget();
        // The arrow sits at the right edge less the 9 px margin, centred vertically: in a 60x20
        // field it lands at (51, 6).
        move(field->width() - kMargin, (field->height() - kArrowSize) / 2);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        drawTrendArrow(painter, rect(), trend);
    }
};

TrendArrow *arrowOf(const QWidget *field) {
    // By name: the class has no meta-object of its own to be told apart by.
    return static_cast<TrendArrow *>(
        field->findChild<QWidget *>(QLatin1String(TrendArrow::kName), Qt::FindDirectChildrenOnly));
}

void makeRoom(QWidget *field, bool room) {
    // Only QLineEdit and QLabel get a margin; other widgets get the arrow with no room kept for
    // it.
    const int right = room ? kMargin : 0;
    if (auto *box = qobject_cast<QLineEdit *>(field))
        box->setTextMargins(0, 0, right, 0);
    else if (auto *label = qobject_cast<QLabel *>(field))
        label->setContentsMargins(0, 0, right, 0);
}

} // namespace

void drawTrendArrow(QPainter &painter, const QRectF &room, Trend trend) {
    if (trend == Trend::None || room.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const bool up = trend == Trend::Better;
    // Better points up, with its base along the bottom and its tip at the top centre; every trend
    // other than None and Better points down.
    path.moveTo(room.left(), up ? room.bottom() : room.top());
    path.lineTo(room.right(), up ? room.bottom() : room.top());
    path.lineTo(room.center().x(), up ? room.top() : room.bottom());
    path.closeSubpath();
    painter.fillPath(path, up ? QColor(30, 150, 60) : QColor(200, 40, 40));
}

void showTrend(QWidget *field, Trend trend) {
    // A CountBox keeps and draws its own trend, so it never gets a child arrow.
    if (auto *box = dynamic_cast<CountBox *>(field)) {
        box->setTrend(trend);
        return;
    }
    TrendArrow *arrow = arrowOf(field);
    if (trend == Trend::None) {
        if (arrow) {
            // Deleting the child also removes it from the field, so a later arrowOf finds nothing.
            delete arrow;
            makeRoom(field, false);
        }
        return;
    }
    if (!arrow) {
        arrow = new TrendArrow(field);
        makeRoom(field, true);
    }
    // These steps run for an existing arrow too: place re-reads the field's current size, and
    // update repaints the new direction.
    arrow->trend = trend;
    arrow->place();
    arrow->show();
    arrow->update();
}

Trend shownTrend(const QWidget *field) {
    if (const auto *box = dynamic_cast<const CountBox *>(field))
        return box->trend();
    const TrendArrow *arrow = arrowOf(field);
    return arrow ? arrow->trend : Trend::None;
}

} // namespace tolvera
