// The window shows what its runs' records hold: each figure in the control the
// window's table gives it, so that a crossed wire between figures and controls
// shows here.
#include "gui_helpers.h"
#include "hermetic_home.h"
#include "link_pages.h"
#include "linkaudit/audit_run.h"
#include "records/run_record.h"
#include "run_window.h"
#include "shell/figure_controls.h"
#include "shell/links_tab.h"
#include "shell/overview_tab.h"
#include "shell/shown_value.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

using namespace tolvera;

class RecordsTest : public QObject, test::RunWindow {
    Q_OBJECT

private slots:
    // Each test function gets its own simulated web, settings folder and window from open();
    // close() removes them again, so no record or worker carries over between tests.
    void init() { open(); }
    void cleanup() { close(); }

    void theOverviewShowsItsRecords() {
        runSite(web->siteAddress("shop.localhost"));
        const RunRecord &record = form->overviewTab().siteRecord();
        QCOMPARE(record.end, RunEnd::Ended);
        QCOMPARE(record.site, QString::fromStdString(web->siteAddress("shop.localhost")));
        int shown = 0;
        // Walks every figure in the overview's record and looks up its control by the object name
        // that controlOf gives; thumbnails carry a picture instead of text, so they are only
        // checked for a picture and are left out of the count.
        for (const auto &[id, value] : record.figures) {
            if (id == FigureId::Thumbnail) {
                QVERIFY(value.picture);
                continue;
            }
            // A figure whose control name matches no child of the window fails here, with the
            // figure's key as the message.
            const auto *field = form->findChild<QWidget *>(controlOf(id));
            QVERIFY2(field, figureInfo(id).key);
            // The failure message names the figure's key, the control, the text shown and the
            // record's text, so a crossed wire shows which two figures were swapped.
            QVERIFY2(wholeValue(field) == value.text,
                     qPrintable(QString("%1 in %2: %3, record %4")
                                    .arg(figureInfo(id).key, controlOf(id), wholeValue(field),
                                         value.text)));
            ++shown;
        }
        QCOMPARE(shown, kCountQueryCount + 5); // the counts, domain, title and three ranks
    }

    void theAuditShowsItsRecord() {
        const std::vector<fakeweb::FriendSite> sites = {
            {"a.localhost", true, 3}, {"b.localhost", false, 2}, {"c.localhost", true, 5}};
        fakeweb::installLinkAudit(*web, "shop.localhost", sites);
        runAudit(web->siteAddress("shop.localhost"));
        const RunRecord &record = form->linksTab().record();
        QCOMPARE(record.end, RunEnd::Ended);
        const QTableWidget *grid = form->links().StringGrid1;
        // The grid must have exactly one row per record row; the index loop below relies on this
        // to stay inside record.rows.
        QCOMPARE(int(record.rows.size()), grid->rowCount());
        for (int row = 0; row < grid->rowCount(); ++row)
            for (const auto &[id, value] : record.rows[std::size_t(row)].cells) {
                // Cells whose figure has no grid column (a negative columnOf) are not shown in the
                // table and are skipped.
                if (columnOf(id) < 0)
                    continue;
                // Both texts are trimmed first, so only the figure itself is compared, not the
                // padding around it.
                QVERIFY2(grid->item(row, columnOf(id))->text().trimmed() == value.text.trimmed(),
                         qPrintable(QString("row %1 %2").arg(row).arg(figureInfo(id).key)));
            }
        for (const auto &[id, value] : record.figures) {
            // Figures with no control name are not shown in a label; every other figure must be a
            // QLabel whose text matches the record exactly.
            if (controlOf(id).isEmpty())
                continue;
            const auto *label = form->findChild<QLabel *>(controlOf(id));
            QVERIFY2(label && label->text() == value.text, figureInfo(id).key);
        }
        // Rows 0 and 1 must carry the true and false back-link flags given for a.localhost and
        // b.localhost, in the order the sites were listed.
        QVERIFY(record.rows[0].linksBack && !record.rows[1].linksBack);
        QVERIFY(record.rows[0].linkCount.has_value());
    }
};

TOLVERA_GUI_TEST_MAIN(RecordsTest)
#include "records_test.moc"
