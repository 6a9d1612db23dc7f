// A run fills its record with no window at all: the workers' deliveries through the
// channel, into the record, as any consumer of the records takes them.
#include "linkaudit/audit_run.h"
#include "overview/site_workers.h"
#include "rank_services.h"
#include "records/export_rows.h"
#include "records/run_book.h"
#include "records/run_record.h"
#include "runs/channel_sink.h"
#include "runs/worker_threads.h"
#include "simulated_web.h"

#include <QCoreApplication>
#include <QtTest>

using namespace tolvera;

namespace {

// Keeps a run's record as deliveries come, as any consumer of the runs does.
class RecordKeeper : public DeliveryReceiver {
public:
    void receive(const Delivery &delivery) override {
        runs.take(delivery, QDateTime::currentDateTimeUtc());
    }
    RunBook runs;
};

QString textOf(const RunRecord &record, FigureId id) {
    const FigureValue *value = record.figure(id);
    return value ? value->text : QStringLiteral("<none>");
}

} // namespace

class RunRecordTest : public QObject {
    Q_OBJECT
private slots:
    void aSiteRunFillsItsRecordWithoutAWindow() {
        fakeweb::SimulatedWeb web;
        const std::string domain = web.siteAddress("shop.localhost");
        RecordKeeper keeper;
        auto channel = std::make_shared<DeliveryChannel>(&keeper);
        auto stop = std::make_shared<StopFlag>(0);
        const QString site = QString::fromStdString(domain);
        const RunTicket run =
            keeper.runs.start(RunKind::Site, site, QString(), QDateTime::currentDateTimeUtc());
        startWorkers(siteWorkers(), {site, QString()}, channel, stop, run);
        const RunRecord &record = keeper.runs.record(RunKind::Site);
        QTRY_VERIFY_WITH_TIMEOUT(record.end == RunEnd::Ended && runningThreads() == 0, 30'000);
        QTRY_VERIFY_WITH_TIMEOUT(record.workersEnded, 10'000); // every worker's thread let go
        channel->close();
        QCOMPARE(record.progress, 100);
        QCOMPARE(record.site, site);

        QCOMPARE(textOf(record, FigureId::Domain), QString::fromStdString("http://" + domain));
        QCOMPARE(textOf(record, FigureId::Title), QString::fromUtf8(fakeweb::kSimulatedHomeTitle));
        QCOMPARE(textOf(record, FigureId::WorldRank),
                 QString::number(fakeweb::simulatedAlexaRank(domain)));
        const long baidu = fakeweb::simulatedCount(EP_BAIDU, fakeweb::CountKind::Site, domain);
        const FigureValue *count = record.figure(figureOf(CQ_BAIDU_SITE));
        QVERIFY(count);
        QCOMPARE(count->text, QString::number(baidu));
        QCOMPARE(count->number, std::optional<double>(double(baidu)));
        QVERIFY(count->address.contains("site:"));
        QVERIFY(count->arrived.isValid());
        const FigureValue *picture = record.figure(FigureId::Thumbnail);
        QVERIFY(picture && picture->picture && picture->picture->width > 0);
        // An export needs no window: the record is all it reads.
        const QList<QStringList> rows = overviewExportRows(record.figures, QString());
        QCOMPARE(rows.size(), 1 + 6 + 1 + 26);
        QCOMPARE(rows[1], QStringList({"查询域名", QString::fromStdString("http://" + domain),
                                       QString(), QString()}));
        QCOMPARE(rows[7].mid(0, 2), QStringList({"网站缩略图", "有"}));
        QCOMPARE(rows[8].mid(0, 3),
                 QStringList({"百度 收录数量", QString::number(baidu), count->address}));
        // Every figure of the run is there, Yahoo's empty time windows aside.
        for (int i = 0; i < kFigureIdCount; ++i) {
            const auto id = static_cast<FigureId>(i);
            if (figureInfo(id).scope == FigureScope::Site)
                QVERIFY2(record.figure(id), figureInfo(id).key);
        }
    }

    // A newer run of a kind supersedes the older: the older's record says so, and
    // its late deliveries are dropped; the other kinds go on untouched.
    void aSupersededRunKeepsNothingMore() {
        RunBook runs;
        std::vector<std::pair<QString, RunEnd>> handed; // each run once, as it finished
        runs.onFinished([&handed](std::shared_ptr<const RunRecord> run) {
            handed.emplace_back(run->site, run->end);
        });
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const RunTicket first = runs.start(RunKind::Site, "a.cn", {}, now);
        const RunTicket keyword = runs.start(RunKind::Keyword, "a.cn", "shoes", now);
        QVERIFY(runs.take(Delivery::of(first, FigureId::Title, QStringLiteral("old")), now));
        const RunTicket second = runs.start(RunKind::Site, "b.cn", {}, now);
        QVERIFY(!runs.take(Delivery::of(first, FigureId::Title, QStringLiteral("late")), now));
        QVERIFY(!runs.take(Delivery::shareOf(first, 100), now));
        QCOMPARE(runs.record(RunKind::Site).site, QString("b.cn"));
        QVERIFY(!runs.record(RunKind::Site).figure(FigureId::Title));
        QVERIFY(
            runs.take(Delivery::of(keyword, FigureId::BaiduPosition, QStringLiteral("3")), now));
        QVERIFY(runs.take(Delivery::shareOf(second, 100), now));
        QCOMPARE(runs.record(RunKind::Site).end, RunEnd::Ended);
        runs.stop(RunKind::Site, now); // an ended run stays ended
        QCOMPARE(runs.record(RunKind::Site).end, RunEnd::Ended);
        runs.stop(RunKind::Keyword, now);
        QCOMPARE(runs.record(RunKind::Keyword).end, RunEnd::Stopped);
        QCOMPARE(runs.record(RunKind::Keyword).figure(FigureId::BaiduPosition)->number,
                 std::optional<double>(3));

        QVERIFY(runs.take(Delivery::over(second), now)); // its last worker has ended
        QVERIFY(!runs.take(Delivery::over(second), now)); // handed on: it changes no more
        runs.close(now); // the keyword run still going is kept as stopped
        runs.close(now);
        const std::vector<std::pair<QString, RunEnd>> expected = {
            {"a.cn", RunEnd::Superseded}, {"b.cn", RunEnd::Ended}, {"a.cn", RunEnd::Stopped}};
        QCOMPARE(handed, expected);
    }

    // A failure text is no number; a cause alone keeps the text; the audit's numbers
    // are values of the record; a row that never ran has every cell's cause.
    void deliveriesMakeValuesOnlyOfWhatCame() {
        RunRecord record;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const RunTicket run{RunKind::Audit, 1};
        Outcome failed(QStringLiteral("0"));
        failed.failure = {FailureKind::TimedOut};
        recordDelivery(record, Delivery::of(run, figureOf(CQ_GOOGLE_SITE), failed), now);
        QCOMPARE(record.figure(figureOf(CQ_GOOGLE_SITE))->number, std::nullopt);

        recordDelivery(record, Delivery::cell(run, 0, FigureId::RowPageRank, QStringLiteral("4")),
                       now);
        recordDelivery(record, Delivery::cell(run, 0, FigureId::RowLinkCount, QStringLiteral("12")),
                       now);
        recordDelivery(record, Delivery::cell(run, 0, FigureId::RowLinkBack, QStringLiteral("有")),
                       now);
        Outcome reason;
        reason.noWeight = kRobotsForbid;
        recordDelivery(record, Delivery::cell(run, 0, FigureId::RowLinkBack, reason), now);
        const AuditRowRecord &row = record.rows.at(0);
        QCOMPARE(row.pageRank, std::optional<qint64>(4));
        QCOMPARE(row.linkCount, std::optional<qint64>(12));
        QVERIFY(row.linksBack);
        QCOMPARE(row.cells.at(FigureId::RowLinkBack).text, QString("有"));
        QCOMPARE(row.cells.at(FigureId::RowLinkBack).noWeight, unsigned(kRobotsForbid));
        recordDelivery(record, Delivery::cell(run, 0, FigureId::RowLinkBack, reason), now);
        QCOMPARE(record.weightlessLinkBacks, 1); // a row counts once, however often told

        Outcome notStarted;
        notStarted.failure = {FailureKind::NotStarted};
        recordDelivery(record, Delivery::wholeRow(run, 2, notStarted), now);
        QCOMPARE(record.rows.size(), std::size_t(3));
        QCOMPARE(record.rows[2].cells.at(FigureId::RowWeight).failure.kind,
                 FailureKind::NotStarted);
        QVERIFY(!record.rows[2].cells.count(FigureId::RowHost));
    }
};

QTEST_GUILESS_MAIN(RunRecordTest)
#include "run_record_test.moc"
