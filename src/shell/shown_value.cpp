/*
 * Keeps controls responsive with very long values by showing at most kMaxShownChars characters
 * plus an ellipsis. The full text is kept alongside, in a dynamic property for boxes and labels
 * and in a custom data role for grid cells. The wholeValue overloads read that stored text first
 * and fall back to what the control shows, so uncut values cost no extra storage.
 */
#include "shell/shown_value.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableWidgetItem>
#include <QTextDocument>

namespace tolvera {

namespace {

// The property and the role hold the whole value only when it was cut; an invalid QVariant means
// the shown text is already whole.
constexpr char kWholeValueProperty[] = "wholeValue";
constexpr int kWholeValueRole = Qt::UserRole + 8;

// A value of exactly 4096 UTF-16 units is not cut; one of 4097 is.
bool isCut(const QString &value) {
    return value.size() > kMaxShownChars;
}

} // namespace

QString shownPart(const QString &value) {
    if (!isCut(value))
        return value;
    qsizetype end = kMaxShownChars;
    // If the last kept unit starts a surrogate pair, the cut moves one earlier: a 5000-unit value
    // with a high surrogate at index 4095 keeps 4095 units plus '…'.
    if (value.at(end - 1).isHighSurrogate())
        --end; // never half a character
    return value.left(end) + u'…';
}

void showValue(QWidget *field, const QString &value) {
    // The property is cleared when the value fits, so a field reused for a short value does not
    // hand back an older long one.
    field->setProperty(kWholeValueProperty, isCut(value) ? QVariant(value) : QVariant());
    if (auto *box = qobject_cast<QLineEdit *>(field)) {
        // The maximum length is raised to at least 4097, so setText keeps all 4096 characters plus
        // the ellipsis of a cut value.
        box->setMaxLength(std::max<int>(box->maxLength(), kMaxShownChars + 1));
        box->setText(shownPart(value));
        box->setCursorPosition(0); // a long text shows its start, as the user reads it
    } else if (auto *label = qobject_cast<QLabel *>(field)) {
        label->setText(shownPart(value));
    }
}

QString wholeValue(const QWidget *field) {
    const QVariant whole = field->property(kWholeValueProperty);
    if (whole.isValid())
        return whole.toString();
    if (const auto *box = qobject_cast<const QLineEdit *>(field))
        return box->text();
    if (const auto *label = qobject_cast<const QLabel *>(field))
        return label->text();
    return {};
}

QTableWidgetItem *newValueCell(const QString &value) {
    auto *cell = new QTableWidgetItem(shownPart(value));
    if (isCut(value))
        cell->setData(kWholeValueRole, value);
    return cell;
}

QString wholeValue(const QTableWidgetItem *cell) {
    const QVariant whole = cell->data(kWholeValueRole);
    return whole.isValid() ? whole.toString() : cell->text();
}

QString cutValueNote(const QString &whole) {
    if (!isCut(whole))
        return {};
    // The English locale groups the digits the same way whatever the system locale, e.g. 5,000 and
    // 4,096.
    const QLocale numbers(QLocale::English);
    return QStringLiteral("共 %1 个字符，此处只显示前 %2 个；导出为 CSV 可得全文")
        .arg(numbers.toString(whole.size()), numbers.toString(kMaxShownChars));
}

QString plainToolTip(const QString &text) {
    // Text Qt would not take for rich text is returned as is; otherwise it is escaped into HTML
    // paragraphs, so markup-like characters show literally.
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace tolvera
