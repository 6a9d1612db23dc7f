#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

namespace tolvera {

// How a label's text fits its width: the label's font, or a smaller size of it
// down to a floor, and below that floor the text's start, elided.
struct LabelFit {
    QFont font;
    QString shown;
    bool cut = false; // shown elided; the tooltip holds the whole text
};

LabelFit fitLabelText(const QFont &font, int width, const QString &text);

// A text label of the window whose value may be wider than its place (a snapshot
// date beside the window's edge). It is a QLabel to everything that asks: its
// geometry and text() stay as they are; only its painting steps the font down,
// then elides, and its tooltip then begins with the whole text. No Q_OBJECT, on
// purpose: the class's meta-object, and so its class name, stay QLabel's.
class FittingLabel : public QLabel {
public:
    FittingLabel() = default;

    LabelFit fit() const;
    // What the tooltip shows: the whole text first when the label shows it cut.
    QString shownToolTip() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
};

} // namespace tolvera
