#pragma once

#include <QString>

class QTableWidgetItem;
class QWidget;

namespace tolvera {

// Values cut from remote pages can be of any length: a title or a snapshot line of
// a megabyte would stall the window while a control lays it out. A control shows
// at most this many characters, then "…"; the whole value stays beside it for the
// export, and the tooltip says that the control shows only its start.
inline constexpr qsizetype kMaxShownChars = 4096;

// The part of a value a control shows.
QString shownPart(const QString &value);

// Puts a value into a box or a label, cut for showing; wholeValue gives it back
// whole. The field's tooltip is the caller's (see setFieldMark).
void showValue(QWidget *field, const QString &value);
QString wholeValue(const QWidget *field);

// The same for a cell of the audit grid.
QTableWidgetItem *newValueCell(const QString &value);
QString wholeValue(const QTableWidgetItem *cell);

// The tooltip's line for a value that its control shows cut; empty otherwise.
QString cutValueNote(const QString &whole);

// A tooltip made only of plain text, whatever it holds: Qt takes a text that looks
// like markup for rich text, and rich text loads the pictures it names from disk.
QString plainToolTip(const QString &text);

} // namespace tolvera
