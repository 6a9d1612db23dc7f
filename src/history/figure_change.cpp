#include "history/figure_change.h"

#include "fetch/text.h"
#include "linkaudit/audit_numbers.h"

#include <cmath>

namespace tolvera {

namespace {

// Not in the first hundred results.
constexpr double kBelowTheList = 101;

// What the figure is worth for comparing: its number, a position's "0" as below
// the list; nothing for a failure or a text that is no number.
std::optional<double> worth(FigureId id, const FigureValue &value) {
    if (value.failure.failed() || !value.hasText || !value.number)
        return std::nullopt;
    if (isKeywordPosition(id) && *value.number == 0)
        return kBelowTheList;
    return value.number;
}

QString signedDifference(double difference) {
    const QString magnitude = std::abs(difference) == std::floor(std::abs(difference))
                                  ? groupedNumber(QString::number(qint64(std::abs(difference))))
                                  : numberText(std::abs(difference));
    return (difference > 0 ? QStringLiteral("+") : QStringLiteral("-")) + magnitude;
}

QString positionMove(double was, double is) {
    if (is == kBelowTheList)
        return QStringLiteral("跌出前 100");
    if (was == kBelowTheList)
        return QStringLiteral("进入前 100");
    const auto places = qint64(std::abs(was - is));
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
    QString digits = QString::number(std::abs(*whole));
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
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
    if (isKeywordPosition(id)) {
        change.trend = *is < *was ? Trend::Better : Trend::Worse;
        change.line += QStringLiteral("（%1）").arg(positionMove(*was, *is));
    } else {
        const bool better = smallerIsBetter(id) ? !change.rose : change.rose;
        change.trend = better ? Trend::Better : Trend::Worse;
        change.line += QStringLiteral("（%1）").arg(signedDifference(*is - *was));
    }
    return change;
}

} // namespace tolvera
