#pragma once

#include "records/run_record.h"

#include <QColor>
#include <QString>

class QTableWidgetItem;
class QWidget;

namespace tolvera {

// What a field shows beside its figure: why the figure is a failure text (or no
// picture), the address it was asked at, and for a link back why it passes no
// weight. A real figure looks as it always did; its tooltip names its address.
// Worked out from the figure each time it is shown, never kept on the control.
struct FigureMark {
    Failure failure;
    QString address;
    unsigned noWeight = 0; // NoWeightReason bits
    QString note;          // a reason of the window's own (the audited site's nofollow)

    bool isEmpty() const {
        return !failure.failed() && address.isEmpty() && noWeight == 0 && note.isEmpty();
    }
};

// The mark of a figure as its run received it.
FigureMark markOf(const FigureValue &value);

// The tooltip: the cause, the no-weight reasons, then the address; empty for none.
QString markToolTip(const FigureMark &mark);

// What an exported file says beside the figure: the cause and the no-weight
// reasons, without the address; empty for a real figure.
QString markNote(const FigureMark &mark);

// A box, a label or a picture: its look and tooltip follow the mark. An empty
// mark gives the field back its own look. Set the field's value first (showValue):
// the tooltip also says when the field shows it cut. `extra` is a further line of
// the tooltip, said after the mark's.
void setFieldMark(QWidget *field, const FigureMark &mark, const QString &extra = {});

// The same for a cell of the audit grid.
void setCellMark(QTableWidgetItem *cell, const FigureMark &mark, const QString &extra = {});

// The colours of the marks, for the tests that check a field's look.
QColor failedFigureColour();
QColor doubtfulFigureColour();
QColor weightlessLinkColour();

} // namespace tolvera
