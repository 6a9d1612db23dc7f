// Every figure readable: a count box never hides a digit under its arrow or past
// its edge, the audit grid's columns give their cells the grid's free width, the
// summary labels fit their place, and the history chart counts in round steps.
// Every check works from the controls' own layouts, never from one font's widths.
#include "gui_helpers.h"
#include "link_pages.h"
#include "run_window.h"
#include "shell/axis_ticks.h"
#include "shell/count_box.h"
#include "shell/figure_controls.h"
#include "shell/fitting_label.h"
#include "shell/grid_columns.h"
#include "shell/history_window.h"
#include "shell/run_history.h"
#include "shell/trend_arrow.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QLabel>
#include <QScatterSeries>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolTip>
#include <QValueAxis>
#include <QtTest>
#include <cmath>

using namespace tolvera;

Q_DECLARE_METATYPE(tolvera::Trend)

namespace {

QRectF boxRect(const QWidget *box) {
    return QRectF(QPointF(0, 0), QSizeF(box->size()));
}

// Whether `step` is 1, 2 or 5 times a power of ten.
bool isRoundStep(double step) {
    const double scaled = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    return std::any_of(std::begin({1.0, 2.0, 5.0}), std::end({1.0, 2.0, 5.0}),
                       [scaled](double factor) { return std::abs(scaled - factor) < 1e-6; });
}

} // namespace

class ReadableTest : public QObject, public test::RunWindow {
    Q_OBJECT
private:
    CountBox *countBox(const char *name) const {
        return dynamic_cast<CountBox *>(form->findChild<QLineEdit *>(name));
    }

    // What a tooltip event at `at` of `widget` shows.
    static QString toolTipShownAt(QWidget *widget, const QPoint &at) {
        QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
        QCoreApplication::sendEvent(widget, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

private slots:
    void init() { open(); }
    void cleanup() {
        QToolTip::hideText();
        close();
    }

    void aCountBoxShowsEveryDigitAndItsArrowApart_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("count");
        QTest::addColumn<Trend>("trend");
        // The widest and the narrowest boxes of the count grid.
        for (const char *box : {"TXTBD1", "TXTSG1", "TXTYD2"})
            for (const char *count : {"2296973", "1234567890", "12345678", "8"})
                for (const Trend trend : {Trend::Better, Trend::Worse, Trend::None})
                    QTest::addRow("%s %s %d", box, count, int(trend)) << box << count << trend;
    }
    void aCountBoxShowsEveryDigitAndItsArrowApart() {
        QFETCH(QString, box);
        QFETCH(QString, count);
        QFETCH(Trend, trend);
        CountBox *field = countBox(qPrintable(box));
        QVERIFY(field);
        QCOMPARE(QString(field->metaObject()->className()), QString("QLineEdit"));
        const QRect geometry = field->geometry();
        field->setText(count);
        showTrend(field, trend);
        QCOMPARE(shownTrend(field), trend);

        const CountBoxLayout layout = field->countLayout();
        QCOMPARE(layout.shown, count); // every digit, none elided
        QVERIFY(!layout.cut);
        QVERIFY(!layout.text.isEmpty());
        QVERIFY2(boxRect(field).contains(layout.text), qPrintable(box + " " + count));
        if (trend != Trend::None) {
            QVERIFY(boxRect(field).contains(layout.arrow));
            QVERIFY2(!layout.text.intersects(layout.arrow), qPrintable(box + " " + count));
        } else {
            QVERIFY(layout.arrow.isEmpty());
        }
        QVERIFY(layout.font.pixelSize() <= 15);
        // The box itself keeps its place, its text and its font: only its painting differs.
        QCOMPARE(field->geometry(), geometry);
        QCOMPARE(field->text(), count);
        QCOMPARE(field->font().pixelSize(), 15);
    }

    // The arrow is painted by the box, where its layout puts it.
    void theBoxPaintsItsArrowWhereItsLayoutSays() {
        for (const char *count : {"2296973", "1234567890"}) {
            CountBox *field = countBox("TXTSG1");
            field->setText(count);
            showTrend(field, Trend::Better);
            const QImage picture = field->grab().toImage();
            const QColor middle = picture.pixelColor(field->countLayout().arrow.center().toPoint() *
                                                     picture.devicePixelRatio());
            QVERIFY2(middle.green() > 2 * middle.red(), qPrintable(middle.name()));
        }
    }

    // Only the box whose digits need it steps down: a one-digit count keeps the font.
    void aShortCountKeepsTheBoxFont() {
        CountBox *field = countBox("TXTSG1");
        field->setText("8");
        showTrend(field, Trend::Worse);
        QCOMPARE(field->countLayout().font.pixelSize(), 15);
    }

    // Past ten digits the smallest font may not hold a count: its start is shown,
    // still clear of the arrow, and the tooltip holds it whole.
    void aCountPastTheSmallestFontIsElidedWithItsWholeTextInTheTooltip() {
        CountBox *field = countBox("TXTYD1");
        const QString count = QString(60, '7');
        field->setText(count);
        showTrend(field, Trend::Better);
        const CountBoxLayout layout = field->countLayout();
        QVERIFY(layout.cut);
        QVERIFY(boxRect(field).contains(layout.text));
        QVERIFY(!layout.text.intersects(layout.arrow));
        QCOMPARE(field->text(), count);
        field->setToolTip("来源：http://www.baidu.com/");
        const QString tip = toolTipShownAt(field, QPoint(3, 3));
        QVERIFY2(tip.startsWith(count) && tip.endsWith("来源：http://www.baidu.com/"),
                 qPrintable(tip));
    }

    void aSummaryLabelStepsDownThenElidesWithItsTextWhole() {
        auto *label = dynamic_cast<FittingLabel *>(form->links().labels[7]); // Label8
        QVERIFY(label);
        QCOMPARE(QString(label->metaObject()->className()), QString("QLabel"));
        const QRect geometry = label->geometry();

        label->setText("12");
        QCOMPARE(label->fit().font, label->font());
        QVERIFY(!label->fit().cut);

        const QString snapshot = "2026-12-01 " + QString(80, QChar(u'快'));
        label->setText(snapshot);
        const LabelFit fit = label->fit();
        QVERIFY(fit.cut);
        QVERIFY(fit.font.pixelSize() < QFontInfo(label->font()).pixelSize());
        QVERIFY(QFontMetricsF(fit.font).horizontalAdvance(fit.shown) <=
                label->contentsRect().width());
        QCOMPARE(label->text(), snapshot);
        QCOMPARE(label->geometry(), geometry);
        label->setToolTip("上次 2026-11-30：2026-11-29");
        QCOMPARE(label->shownToolTip(), snapshot + "\n上次 2026-11-30：2026-11-29");
        label->show();
        const QString tip = toolTipShownAt(label, QPoint(2, 2));
        QVERIFY2(tip.startsWith(snapshot), qPrintable(tip));
    }

    void columnsShareTheGridsWidth_data() {
        QTest::addColumn<QList<int>>("least");
        QTest::addColumn<QList<int>>("need");
        QTest::addColumn<QList<int>>("taking");
        QTest::addColumn<int>("room");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("room for all") << QList<int>{30, 150, 59} << QList<int>{20, 200, 70}
                                      << QList<int>{1, 2} << 600 << QList<int>{30, 200, 70};
        QTest::newRow("the room shared, the smaller need served whole")
            << QList<int>{30, 150, 59} << QList<int>{20, 500, 80} << QList<int>{1, 2} << 400
            << QList<int>{30, 290, 80};
        QTest::newRow("two large needs halve the room")
            << QList<int>{30, 150, 59} << QList<int>{20, 500, 500} << QList<int>{1, 2} << 430
            << QList<int>{30, 200, 200};
        QTest::newRow("a count column is never cut") << QList<int>{59, 150} << QList<int>{75, 100}
                                                     << QList<int>{1} << 300 << QList<int>{75, 150};
        QTest::newRow("never below its own width")
            << QList<int>{150, 59} << QList<int>{400, 300} << QList<int>{0, 1} << 100
            << QList<int>{150, 59};
    }
    void columnsShareTheGridsWidth() {
        QFETCH(QList<int>, least);
        QFETCH(QList<int>, need);
        QFETCH(QList<int>, taking);
        QFETCH(int, room);
        QFETCH(QList<int>, widths);
        std::vector<ColumnDemand> demands;
        for (int i = 0; i < least.size(); ++i)
            demands.push_back({least[i], need[i], taking.contains(i)});
        const std::vector<int> shared = shareWidth(demands, room);
        QCOMPARE(QList<int>(shared.begin(), shared.end()), widths);
    }

    // A long snapshot text: its column takes what the grid has left, the view
    // elides it with the whole text in the tooltip, the model keeps it whole, and a
    // column the user dragged keeps the user's width.
    void aGridColumnTakesTheFreeWidthThenElides() {
        QTableWidget grid(4, 3);
        grid.resize(400, 200);
        grid.setColumnWidth(0, 30);
        FittedColumns columns(
            &grid, {{30, ColumnFit::Own}, {150, ColumnFit::TakesRoom}, {59, ColumnFit::TakesRoom}});
        columns.restart();
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QString longText = "2026-12-01 " + QString(300, 'x');
        grid.setItem(0, 2, new QTableWidgetItem(longText));
        grid.setItem(1, 1, new QTableWidgetItem("tea.localhost"));
        const int sum = grid.columnWidth(0) + grid.columnWidth(1) + grid.columnWidth(2);
        QVERIFY2(sum <= grid.contentsRect().width(), qPrintable(QString::number(sum)));
        QVERIFY(grid.columnWidth(2) > 59);
        QCOMPARE(grid.item(0, 2)->text(), longText);

        grid.item(0, 2)->setToolTip("来源：http://www.baidu.com/");
        const QRect cell = grid.visualRect(grid.model()->index(0, 2));
        const QString tip = toolTipShownAt(grid.viewport(), cell.center());
        QVERIFY2(tip.startsWith(longText) && tip.endsWith("来源：http://www.baidu.com/"),
                 qPrintable(tip.left(40)));

        grid.horizontalHeader()->resizeSection(1, 90); // as a drag does
        grid.setItem(2, 1, new QTableWidgetItem(QString(80, 'h')));
        QCOMPARE(grid.columnWidth(1), 90);
        columns.restart(); // a new audit
        QCOMPARE(grid.columnWidth(1), 150);
    }

    // After a real audit no host cell is narrower than its text needs, and the
    // columns stay within the grid.
    void anAuditsHostsShowWhole() {
        std::vector<fakeweb::FriendSite> friends = {
            fakeweb::FriendSite{"a-rather-long-partner.localhost"},
            fakeweb::FriendSite{"b.localhost"}};
        fakeweb::installLinkAudit(*web, "teahouse.localhost", friends);
        runAudit(web->siteAddress("teahouse.localhost"));
        const QTableWidget *grid = form->links().StringGrid1;
        int sum = 0;
        for (int column = 0; column < grid->columnCount(); ++column)
            sum += grid->columnWidth(column);
        QVERIFY(sum <= grid->contentsRect().width());
        QVERIFY(grid->columnWidth(kHostColumn) >= 150);
        // What the view itself measures its cells to need, grid line included.
        const auto *view = static_cast<const QAbstractItemView *>(grid);
        for (const int column : {kHostColumn, kGoogleColumn, kBaiduColumn, kSnapshotColumn})
            QVERIFY2(view->sizeHintForColumn(column) <= grid->columnWidth(column),
                     qPrintable(QString("column %1: %2 > %3")
                                    .arg(column)
                                    .arg(view->sizeHintForColumn(column))
                                    .arg(grid->columnWidth(column))));
    }

    void axisTicksFallOnRoundValues_data() {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<bool>("whole");
        QTest::newRow("counts") << 822485.0 << 1390000.0 << true;
        QTest::newRow("one count") << 1351161.0 << 1351161.0 << true;
        QTest::newRow("positions") << 1.0 << 37.0 << true;
        QTest::newRow("one position") << 3.0 << 3.0 << true;
        QTest::newRow("zeros") << 0.0 << 0.0 << true;
        QTest::newRow("an average PageRank") << 1.25 << 2.75 << false;
        QTest::newRow("a near flat average") << 4.0 << 4.01 << false;
        QTest::newRow("huge counts") << 9'000'000'000.0 << 9'900'000'000.0 << true;
    }
    void axisTicksFallOnRoundValues() {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(bool, whole);
        const AxisTicks ticks = roundTicks(low, high, whole);
        QVERIFY2(isRoundStep(ticks.step), qPrintable(QString::number(ticks.step)));
        QVERIFY(ticks.first <= low && ticks.last >= high);
        QVERIFY(ticks.first >= 0); // no value below zero, no axis below it
        const double firstSteps = ticks.first / ticks.step;
        QVERIFY(std::abs(firstSteps - std::round(firstSteps)) < 1e-6);
        const double steps = (ticks.last - ticks.first) / ticks.step;
        QVERIFY2(std::abs(steps - std::round(steps)) < 1e-6 && steps >= 2 && steps <= 12,
                 qPrintable(QString::number(steps)));
        if (whole)
            QVERIFY(ticks.step >= 1);
        QCOMPARE(ticks.decimals > 0, ticks.step < 1);
    }

    // The history window: round ticks written with separators, the table of the
    // runs that hold the figure (or all), tooltips on the points and the gaps.
    void theHistoryWindowReadsAsTheTableDoes() {
        const std::string site = web->siteAddress("chart.localhost");
        runSite(site);
        web->server(EP_BAIDU).setFault([](fakeweb::Reply &reply) {
            reply.status = 503;
            reply.body = "busy";
        });
        runSite(site);
        web->server(EP_BAIDU).setFault({});
        web->shiftBaiduCounts(250'000);
        runSite(site);
        web->rankSite("tea", site, 4, 9);
        test::typeInto(form->overview().TXTGJ1, "tea");
        QTest::mouseClick(form->overview().BitBtn2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(form->overview().BitBtn2->isEnabled() &&
                                     form->overviewTab().progress() >= 100,
                                 kSettleLimitMs);
        settle();
        QVERIFY(form->runHistory().flush());

        QTest::keyClick(form.get(), Qt::Key_H, Qt::ControlModifier);
        HistoryWindow *history = form->historyWindow();
        QVERIFY(history && history->isVisible());
        history->showFigure(figureOf(CQ_BAIDU_SITE));
        QTRY_VERIFY_WITH_TIMEOUT(!history->isLoading(), 10'000);
        QVERIFY(QTest::qWaitForWindowExposed(history));

        // The table: the three site runs; all four with the check box.
        auto *runs = history->findChild<QTableWidget *>("historyRuns");
        auto *all = history->findChild<QCheckBox *>("historyAllRuns");
        QVERIFY(all && !all->isChecked());
        QCOMPARE(runs->rowCount(), 3);
        all->setChecked(true);
        QCOMPARE(runs->rowCount(), 4);
        all->setChecked(false);
        QCOMPARE(runs->rowCount(), 3);

        // The axis: round ticks, the ends on ticks, numbers as the table writes them.
        auto *chartView = history->findChild<QChartView *>("historyChart");
        QChart *chart = chartView->chart();
        const auto *values = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
        QVERIFY(values);
        QCOMPARE(values->tickType(), QValueAxis::TicksDynamic);
        QVERIFY(isRoundStep(values->tickInterval()));
        QCOMPARE(values->tickAnchor(), values->min());
        QVERIFY(chart->localizeNumbers());
        QCOMPARE(chart->locale().toString(1351161.0, 'f', 0), QString("1,351,161"));
        QTRY_VERIFY_WITH_TIMEOUT(
            [chart] {
                for (QGraphicsItem *item : chart->scene()->items())
                    if (auto *text = dynamic_cast<QGraphicsTextItem *>(item))
                        if (text->toPlainText().contains(
                                QRegularExpression("^\\d{1,3}(,\\d{3})+$")))
                            return true;
                return false;
            }(),
            10'000);

        // The tooltips: a point's date and value, the gap's date and cause.
        const QAbstractSeries *mapping = chart->series().value(0);
        const std::vector<SeriesPoint> series = history->series();
        QCOMPARE(int(series.size()), 3);
        for (const SeriesPoint &point : series) {
            const QString day = point.at.toLocalTime().toString("yyyy-MM-dd HH:mm");
            const double y = point.value ? *point.value : (values->min() + values->max()) / 2;
            const QPointF at =
                chart->mapToPosition(QPointF(double(point.at.toMSecsSinceEpoch()), y),
                                     const_cast<QAbstractSeries *>(mapping));
            const QPoint view = chartView->mapFromScene(chart->mapToScene(at));
            const QString tip = history->toolTipAt(view);
            QVERIFY2(tip.startsWith(day), qPrintable(tip));
            if (point.value)
                QVERIFY2(tip.endsWith(groupedNumber(point.text)) && tip.contains(','),
                         qPrintable(tip));
            else
                QVERIFY2(tip.contains("503"), qPrintable(tip));
        }
        QVERIFY(history->toolTipAt(QPoint(1, 1)).isEmpty()); // away from the plot
    }
};

QTEST_MAIN(ReadableTest)
#include "readable_test.moc"
