#pragma once

#include <QColor>
#include <QObject>

class QProgressBar;

namespace tolvera {

// Paints a progress bar so that its percentage reads over both parts: in the chunk's
// colour over the empty part and in the empty part's colour over the chunk, where
// text of the chunk's own colour would vanish ("100 %" on a full bar). An event
// filter rather than a subclass: the bar stays a plain QProgressBar.
class TwoToneProgressBar : public QObject {
    Q_OBJECT
public:
    // Styles the bar in the two colours and paints it from now on; owned by the bar.
    static void apply(QProgressBar *bar, const QColor &filled, const QColor &empty);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TwoToneProgressBar(QProgressBar *bar, const QColor &filled, const QColor &empty);
    void paint(QProgressBar *bar) const;

    QColor filled_;
    QColor empty_;
};

} // namespace tolvera
