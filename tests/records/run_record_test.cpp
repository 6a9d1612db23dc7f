// A run fills its record with no window at all: the workers' deliveries through the
// channel, into the record, as any consumer of the records takes them.
#include "linkaudit/audit_run.h"
#include "overview/site_workers.h"
#include "rank_services.h"
#include "records/export_rows.h"
#include "records/run_record.h"
#include "runs/channel_sink.h"
#include "runs/worker_threads.h"
#include "simulated_web.h"

#include <QCoreApplication>
#include <QtTest>

using namespace tolvera;

namespace {

// Keeps a run's record as deliveries come, and its progress.
class RecordKeeper : public DeliveryReceiver {
public:
    void receive(const Delivery &delivery) override {
        if (delivery.kind == DeliveryKind::Share)
            progress += delivery.share;
        recordDelivery(record, delivery, QDateTime::currentDateTimeUtc());
    }
    RunRecord record;
    int progress = 0;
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
        startWorkers(siteWorkers(), {QString::fromStdString(domain), QString()}, channel, stop,
                     {RunKind::Site, 1});
        QTRY_VERIFY_WITH_TIMEOUT(keeper.progress == 100 && runningThreads() == 0, 30'000);
        QCoreApplication::processEvents();
        channel->close();

        const RunRecord &record = keeper.record;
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
