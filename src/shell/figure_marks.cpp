#include "shell/figure_marks.h"

#include "linkaudit/audit_run.h"
#include "shell/shown_value.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableWidgetItem>

namespace tolvera {

namespace {

// The colour a field had before any mark coloured it.
constexpr char kOwnColourProperty[] = "figureOwnColour";

// The colour the mark gives a figure's text; invalid for a figure that keeps its own.
QColor markColour(const FigureMark &mark) {
    switch (weightOf(mark.failure)) {
    case FailureWeight::Certain:
        return failedFigureColour();
    case FailureWeight::Doubtful:
        return doubtfulFigureColour();
    case FailureWeight::None:
        break;
    }
    if (mark.noWeight != 0 || !mark.note.isEmpty())
        return weightlessLinkColour();
    return {};
}

QStringList reasons(const FigureMark &mark) {
    QStringList lines;
    if (mark.failure.failed())
        lines << describeFailure(mark.failure);
    lines << noWeightTexts(mark.noWeight);
    if (!mark.note.isEmpty())
        lines << mark.note;
    return lines;
}

// The palette role that colours a field's text.
QPalette::ColorRole textRole(const QWidget *field) {
    return qobject_cast<const QLineEdit *>(field) ? QPalette::Text : QPalette::WindowText;
}

void colourField(QWidget *field, const QColor &colour) {
    const QPalette::ColorRole role = textRole(field);
    if (!field->property(kOwnColourProperty).isValid())
        field->setProperty(kOwnColourProperty, field->palette().color(role));
    QPalette palette = field->palette();
    palette.setColor(role, colour.isValid() ? colour
                                            : field->property(kOwnColourProperty).value<QColor>());
    field->setPalette(palette);
}

// A picture has no text to colour: a failed one shows a frame where it would be.
void framePicture(QLabel *picture, bool failed) {
    picture->setStyleSheet(
        failed
            ? QStringLiteral("QLabel { border: 1px dashed %1; }").arg(failedFigureColour().name())
            : QString());
}

// The mark's tooltip, with a word on a value its control shows cut.
QString toolTipFor(const FigureMark &mark, const QString &shownValue, const QString &extra = {}) {
    QStringList lines;
    for (const QString &part : {markToolTip(mark), extra, cutValueNote(shownValue)})
        if (!part.isEmpty())
            lines << part;
    return plainToolTip(lines.join(u'\n'));
}

} // namespace

FigureMark markOf(const FigureValue &value) {
    return {value.failure, value.address, value.noWeight, {}};
}

QColor failedFigureColour() {
    return QColor(168, 84, 84); // grey-red: calm, but not a figure's own black
}

QColor doubtfulFigureColour() {
    return QColor(150, 128, 128); // lighter: the page came, perhaps it is a real zero
}

QColor weightlessLinkColour() {
    return QColor(160, 110, 20);
}

QString markToolTip(const FigureMark &mark) {
    QStringList lines = reasons(mark);
    if (!mark.address.isEmpty())
        lines << QStringLiteral("来源：") + mark.address;
    return lines.join(u'\n');
}

QString markNote(const FigureMark &mark) {
    return reasons(mark).join(QStringLiteral("；"));
}

void setFieldMark(QWidget *field, const FigureMark &mark, const QString &extra) {
    field->setToolTip(toolTipFor(mark, wholeValue(field), extra));
    colourField(field, markColour(mark));
    if (auto *picture = qobject_cast<QLabel *>(field); picture && picture->hasScaledContents())
        framePicture(picture, mark.failure.failed());
}

void setCellMark(QTableWidgetItem *cell, const FigureMark &mark, const QString &extra) {
    cell->setToolTip(toolTipFor(mark, wholeValue(cell), extra));
    const QColor colour = markColour(mark);
    cell->setData(Qt::ForegroundRole, colour.isValid() ? QVariant(colour) : QVariant());
    const bool italic = mark.noWeight != 0 || !mark.note.isEmpty();
    if (italic != cell->font().italic()) {
        QFont font = cell->font();
        font.setItalic(italic);
        cell->setFont(font);
    }
}

} // namespace tolvera
