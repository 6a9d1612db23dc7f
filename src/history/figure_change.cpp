#include "history/figure_change.h"

#include "fetch/text.h"
#include "linkaudit/audit_numbers.h"

#include <cmath>

namespace tolvera {

namespace {

// Not in the first hundred results.
constexpr double kBelowTheList = 101;
// Past 2^53 a double no longer holds every whole number: a difference of two such
// values would be made up, and past 2^63 no qint64 holds it at all.
constexpr double kExactWholeLimit = 9007199254740992.0;

// What the figure is worth for comparing: its number, a position's "0" as below
// the list; nothing for a failure or a text that is no number.
std::optional<double> worth(FigureId id, const FigureValue &value) {
    if (value.failure.failed() || !value.hasText || !value.number || !std::isfinite(*value.number))
        return std::nullopt;
    if (isKeywordPosition(id) && *value.number == 0)
        return kBelowTheList;
    return value.number;
}

bool exactlyHeld(double value) {
    return std::abs(value) <= kExactWholeLimit;
}

// Digits in groups of three: "1234567" as "1,234,567".
QString groupedDigits(QString digits) {
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return digits;
}

// Both numbers are held exactly (see kExactWholeLimit), and so is their difference.
QString signedDifference(double difference) {
    const double magnitude = std::abs(difference);
    const QString shown = magnitude == std::floor(magnitude)
                              ? groupedDigits(QString::number(quint64(magnitude)))
                              : numberText(magnitude);
    return (difference > 0 ? QStringLiteral("+") : QStringLiteral("-")) + shown;
}

// A change too large to count exactly: the two texts as they came.
QString fromTo(const FigureValue &was, const FigureValue &is) {
    return QStringLiteral("%1 → %2").arg(groupedNumber(trimControls(was.text)),
                                         groupedNumber(trimControls(is.text)));
}

QString positionMove(double was, double is) {
    if (is == kBelowTheList)
        return QStringLiteral("跌出前 100");
    if (was == kBelowTheList)
        return QStringLiteral("进入前 100");
    const auto places = quint64(std::abs(was - is));
    return (is < was ? QStringLiteral("上升 %1 位") : QStringLiteral("下降 %1 位")).arg(places);
}

} // namespace

bool isKeywordPosition(FigureId id) {
    return id == FigureId::BaiduPosition || id == FigureId::GooglePosition;
}

bool smallerIsBetter(FigureId id) {
    return isKeywordPosition(id) || id == FigureId::WorldRank || id == figureOf(CQ_CHINARANK);
}

QString groupedNumber(const QString &text) {
    const QString trimmed = trimControls(text);
    const std::optional<qint64> whole = wholeNumber(trimmed);
    if (!whole || trimmed.startsWith(u'+'))
        return text;
    // The magnitude unsigned: the smallest qint64 has no positive counterpart.
    const quint64 magnitude = *whole < 0 ? 0 - quint64(*whole) : quint64(*whole);
    const QString digits = groupedDigits(QString::number(magnitude));
    return *whole < 0 ? u'-' + digits : digits;
}

FigureChange changeSince(FigureId id, const FigureValue &now, const FigureValue *previous,
                         const QDateTime &before) {
    FigureChange change;
    if (!previous || !previous->hasText)
        return change;
    const QString day = before.toLocalTime().date().toString(Qt::ISODate);
    change.line =
        QStringLiteral("上次 %1：%2").arg(day, groupedNumber(trimControls(previous->text)));
    if (previous->failure.failed())
        change.line += QStringLiteral("（%1）").arg(describeFailure(previous->failure));
    const std::optional<double> was = worth(id, *previous);
    const std::optional<double> is = worth(id, now);
    if (!was || !is || *was == *is)
        return change;
    change.rose = *is > *was;
    const bool better = smallerIsBetter(id) ? !change.rose : change.rose;
    change.trend = better ? Trend::Better : Trend::Worse;
    QString move;
    if (!exactlyHeld(*was) || !exactlyHeld(*is) || !exactlyHeld(*is - *was))
        move = fromTo(*previous, now);
    else if (isKeywordPosition(id))
        move = positionMove(*was, *is);
    else
        move = signedDifference(*is - *was);
    change.line += QStringLiteral("（%1）").arg(move);
    return change;
}

} // namespace tolvera
