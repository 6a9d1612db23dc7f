// What a figure says about the same site's previous run: the line of its tooltip
// and which way its arrow points.
#include "history/figure_change.h"

#include <gtest/gtest.h>

using namespace tolvera;

namespace {

FigureValue value(const QString &text, FailureKind failure = FailureKind::None) {
    FigureValue v;
    v.text = text;
    v.hasText = true;
    v.failure = {failure};
    if (failure == FailureKind::None) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (ok)
            v.number = number;
    }
    return v;
}

const QDateTime kBefore(QDate(2026, 12, 1), QTime(12, 0), Qt::LocalTime);

} // namespace

TEST(FigureChange, CountsAndPositionsPointWhereTheyMoved) {
    struct Case {
        FigureId id;
        FigureValue was, is;
        Trend trend;
        const char *line;
    };
    const FigureId baidu = figureOf(CQ_BAIDU_SITE);
    const Case cases[] = {
        {baidu, value("1233363"), value("1234567"), Trend::Better,
         "上次 2026-12-01：1,233,363（+1,204）"},
        {baidu, value("1234567"), value("1000"), Trend::Worse,
         "上次 2026-12-01：1,234,567（-1,233,567）"},
        {baidu, value("5"), value("5"), Trend::None, "上次 2026-12-01：5"},
        // A failed figure has no value to compare, on either side.
        {baidu, value("0", FailureKind::TimedOut), value("7"), Trend::None,
         "上次 2026-12-01：0（请求超时）"},
        {baidu, value("7"), value("0", FailureKind::TimedOut), Trend::None, "上次 2026-12-01：7"},
        // Positions: a smaller number is better; 0 is below the first hundred.
        {FigureId::BaiduPosition, value("8"), value("3"), Trend::Better,
         "上次 2026-12-01：8（上升 5 位）"},
        {FigureId::BaiduPosition, value("3"), value("0"), Trend::Worse,
         "上次 2026-12-01：3（跌出前 100）"},
        {FigureId::GooglePosition, value("0"), value("99"), Trend::Better,
         "上次 2026-12-01：0（进入前 100）"},
        {FigureId::GooglePosition, value("can not get"), value("4"), Trend::None,
         "上次 2026-12-01：can not get"},
        // A world rank, too, is better when smaller; its line keeps the plain difference.
        {FigureId::WorldRank, value("5000"), value("4200"), Trend::Better,
         "上次 2026-12-01：5,000（-800）"},
        {FigureId::Title, value("旧标题"), value("新标题"), Trend::None, "上次 2026-12-01：旧标题"},
    };
    for (const Case &c : cases) {
        const FigureChange change = changeSince(c.id, c.is, &c.was, kBefore);
        EXPECT_EQ(change.trend, c.trend) << c.line;
        EXPECT_EQ(change.line.toStdString(), std::string(c.line));
    }
}

TEST(FigureChange, NothingToSayWithoutAPreviousFigure) {
    EXPECT_TRUE(changeSince(FigureId::Title, value("a"), nullptr, kBefore).line.isEmpty());
    FigureValue causeAlone;
    causeAlone.failure = {FailureKind::NotStarted};
    EXPECT_TRUE(changeSince(FigureId::Title, value("a"), &causeAlone, kBefore).line.isEmpty());
}

TEST(FigureChange, GroupsOnlyWholeNumbers) {
    EXPECT_EQ(groupedNumber("1234567"), "1,234,567");
    EXPECT_EQ(groupedNumber("123"), "123");
    EXPECT_EQ(groupedNumber("-1234"), "-1,234");
    EXPECT_EQ(groupedNumber("2026-12-02"), "2026-12-02");
    EXPECT_EQ(groupedNumber("3.5"), "3.5");
}

// A hostile page may serve any number: past 2^53 no difference is exact, past 2^63
// none fits a whole-number type; the line then shows what each run read.
TEST(FigureChange, NumbersTooLargeToSubtractShowBothTexts) {
    struct Case {
        FigureId id;
        const char *was, *is;
        Trend trend;
        const char *line;
    };
    const FigureId baidu = figureOf(CQ_BAIDU_SITE);
    const Case cases[] = {
        {FigureId::SogouRank, "5", "1e300", Trend::Better, "上次 2026-12-01：5（5 → 1e300）"},
        {baidu, "-9223372036854775808", "5", Trend::Better,
         "上次 2026-12-01：-9,223,372,036,854,775,808（-9,223,372,036,854,775,808 → 5）"},
        {baidu, "18446744073709551616", "1", Trend::Worse,
         "上次 2026-12-01：18446744073709551616（18446744073709551616 → 1）"},
        {baidu, "-9007199254740992", "9007199254740992", Trend::Better,
         "上次 2026-12-01：-9,007,199,254,740,992（-9,007,199,254,740,992 → "
         "9,007,199,254,740,992）"},
        {FigureId::BaiduPosition, "3", "1e300", Trend::Worse, "上次 2026-12-01：3（3 → 1e300）"},
        // At 2^53 the difference is still exact.
        {baidu, "0", "9007199254740992", Trend::Better,
         "上次 2026-12-01：0（+9,007,199,254,740,992）"},
    };
    for (const Case &c : cases) {
        const FigureValue was = value(c.was);
        const FigureChange change = changeSince(c.id, value(c.is), &was, kBefore);
        EXPECT_EQ(change.trend, c.trend) << c.line;
        EXPECT_EQ(change.line.toStdString(), std::string(c.line));
    }
    EXPECT_EQ(groupedNumber("-9223372036854775808"), "-9,223,372,036,854,775,808");
    EXPECT_EQ(groupedNumber("9223372036854775807"), "9,223,372,036,854,775,807");
}
