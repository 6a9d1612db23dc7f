/*
 * Drives the demo's runs through the form's own buttons and then checks every field that shows a
 * figure, returning the names of those that are wrong. performOverviewRuns and performAudit each
 * click a button and wait in waitFor, which keeps the event loop turning until overviewEnded or
 * auditEnded holds. missingOverviewFigures and missingAuditFigures then read each field's text
 * with isFailure and its failure mark with figureShownBy, which looks in the overview tab's shown
 * figures and then in the links tab's audit record. Fields listed in expectedFailures are judged
 * only by the weight of their mark. The checks mean something only after the runs have ended.
 */
#include "demo_check.h"

#include "demo_data.h"
#include "linkaudit/audit_run.h"
#include "queries/result_texts.h"
#include "runs/worker_threads.h"
#include "shell/figure_controls.h"
#include "shell/links_tab.h"
#include "shell/overview_tab.h"
#include "shell/picture_button.h"
#include "shell/tform1.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <functional>

namespace demo {

namespace {

using tolvera::TForm1;

// Polls the event loop in 50 ms slices for up to 60 s. It returns false only when `done` still
// fails after the deadline.
bool waitFor(const std::function<bool()> &done) {
    QDeadlineTimer deadline(60'000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // One more pass handles the events already queued when `done` turned true, and then `done` is
    // checked again.
    QCoreApplication::processEvents();
    return done();
}

// The bar at 100, the timer's next tick has given the buttons back, and every
// worker has delivered.
bool overviewEnded(const TForm1 &form) {
    return form.overviewTab().progress() >= 100 && form.overview().BitBtn1->isEnabled() &&
           form.overview().BitBtn2->isEnabled() && tolvera::runningThreads() == 0;
}

// The bar must be exactly 100, the audit button enabled again, and no worker thread still running.
bool auditEnded(const TForm1 &form) {
    return form.links().RzProgressBar2->value() == 100 && form.links().Button4->isEnabled() &&
           tolvera::runningThreads() == 0;
}

// A count of 0 is what a failed count query shows; a PageRank, a weight or a
// number of valid links of 0 is a real value.
enum class Zero { IsFailure, IsAValue };

// The text is trimmed first, so " 0 " counts as "0". The empty QString in the list makes a blank
// field a failure. With Zero::IsAValue a "0" passes, as it does for a PageRank column.
bool isFailure(const QString &text, Zero zero = Zero::IsFailure) {
    static const QStringList failures = {QString(),
                                         QStringLiteral("..."),
                                         QStringLiteral("can not get"),
                                         QString::fromUtf16(tolvera::kNotFound),
                                         QString::fromUtf16(tolvera::kLookupError),
                                         QString::fromUtf16(tolvera::kPageRankError)};
    const QString shown = text.trimmed();
    return failures.contains(shown) || (zero == Zero::IsFailure && shown == QStringLiteral("0"));
}

// The audit's columns and labels whose value may rightly be 0.
constexpr int kPageRankColumn = 3;
constexpr int kWeightColumn = 8;
bool zeroIsAValue(const QString &label) {
    static const QStringList labels = {"Label2", "Label5", "Label9", "Label10"};
    return labels.contains(label);
}

// The figure a field shows, as the tab that owns the field keeps it; none for a
// field that shows nothing of a run.
const tolvera::FigureValue *figureShownBy(const TForm1 &form, const QWidget *field) {
    // The figure is found from the field's object name. The overview tab's shown figures are
    // searched first, then the links tab's audit record, and null comes back when neither has it.
    const tolvera::FigureId id = tolvera::figureOfControl(field->objectName());
    const tolvera::ShownFigures &shown = form.overviewTab().shownFigures();
    if (const auto found = shown.find(id); found != shown.end())
        return &found->second;
    return form.linksTab().record().figure(id);
}

tolvera::Failure failureShownBy(const TForm1 &form, const QWidget *field) {
    const tolvera::FigureValue *figure = figureShownBy(form, field);
    // A field with no figure gets a default-constructed Failure.
    return figure ? figure->failure : tolvera::Failure{};
}

// A figure the demo fails on purpose must show its mark, of the right weight.
bool failsAsExpected(const TForm1 &form, const QWidget *field) {
    // The first entry whose control matches the object name decides. For example, Edit7 is listed
    // as doubtful, so it passes only when its mark weighs Doubtful; a Certain mark there is
    // reported.
    for (const ExpectedFailure &expected : expectedFailures())
        if (field->objectName() == QLatin1String(expected.control)) {
            const tolvera::FailureWeight weight = tolvera::weightOf(failureShownBy(form, field));
            return weight == (expected.doubtful ? tolvera::FailureWeight::Doubtful
                                                : tolvera::FailureWeight::Certain);
        }
    return false;
}

// Same match by object name as failsAsExpected, without looking at the mark.
bool failsOnPurpose(const QWidget *field) {
    for (const ExpectedFailure &expected : expectedFailures())
        if (field->objectName() == QLatin1String(expected.control))
            return true;
    return false;
}

const fakeweb::FriendSite *friendOnRow(const tolvera::AuditRowRecord &row) {
    // The friend is the first one in demoFriends whose name starts the row's host text. There is
    // no friend when the row has no host cell.
    const tolvera::FigureValue *host = row.cell(tolvera::FigureId::RowHost);
    for (const fakeweb::FriendSite &site : demoFriends())
        if (host && host->text.startsWith(QString::fromStdString(site.name)))
            return &site;
    return nullptr;
}

// The row's marks as the friend's page and robots.txt decide them, and no failure.
bool rowMarkedRight(const tolvera::AuditRowRecord &row) {
    // The row is wrong when no friend matches or any cell carries a failure. For puer-market,
    // whose ourLinkRel is "sponsored", ourLinksNofollow must be true. For teahouse, the link-back
    // cell's noWeight must be exactly kNofollowLink.
    const fakeweb::FriendSite *site = friendOnRow(row);
    if (!site)
        return false;
    for (const auto &[id, cell] : row.cells)
        if (cell.failure.failed())
            return false;
    const tolvera::FigureValue *linkBack = row.cell(tolvera::FigureId::RowLinkBack);
    return row.ourLinksNofollow == !site->ourLinkRel.empty() && linkBack &&
           linkBack->noWeight == noWeightOf(*site);
}

// Empty, a failure text or a failure mark where the demo has a value; or a
// figure that fails on purpose without its mark.
bool wrongFigure(const TForm1 &form, const QWidget *field, const QString &text, Zero zero) {
    // A figure that fails on purpose is judged by its mark alone, so its failure text does not
    // count against it.
    if (failsOnPurpose(field))
        return !failsAsExpected(form, field);
    return isFailure(text, zero) || failureShownBy(form, field).failed();
}

} // namespace

bool performOverviewRuns(TForm1 &form) {
    form.overview().BitBtn1->click();
    if (!waitFor([&form] { return overviewEnded(form); }))
        return false;
    // The second run can start only once the first has ended, which is when overviewEnded has
    // given both buttons back.
    form.overview().BitBtn2->click();
    return waitFor([&form] { return overviewEnded(form); });
}

bool performAudit(TForm1 &form) {
    form.links().Button4->click();
    return waitFor([&form] { return auditEnded(form); });
}

QStringList missingOverviewFigures(const TForm1 &form) {
    QStringList missing;
    for (const char *name : {"Edit2", "Edit3", "Edit4", "Edit6", "Edit7", "TXTBDPH1", "TXTGGPH1"}) {
        // Edit4 may rightly show 0.
        const Zero zero = qstrcmp(name, "Edit4") == 0 ? Zero::IsAValue : Zero::IsFailure;
        // Each listed name must belong to a QLineEdit child of the form; the box is used without a
        // null check.
        const auto *box = form.findChild<QLineEdit *>(QLatin1String(name));
        if (wrongFigure(form, box, box->text(), zero))
            missing << QLatin1String(name);
    }
    if (wrongFigure(form, form.overview().Edit5, form.overview().Edit5->text(), Zero::IsFailure))
        missing << QStringLiteral("Edit5");
    // Count cells whose text ends with "---" are not checked.
    for (const auto &engine : form.overview().counts)
        for (const QLineEdit *cell : engine)
            if (!cell->text().endsWith(QStringLiteral("---")) &&
                wrongFigure(form, cell, cell->text(), Zero::IsFailure))
                missing << cell->objectName();
    if (form.overview().Image1->pixmap().isNull())
        missing << QStringLiteral("Image1");
    return missing;
}

QStringList missingAuditFigures(const TForm1 &form) {
    QStringList missing;
    const QTableWidget *grid = form.links().StringGrid1;
    // An empty grid is reported once here, and the loops below then add nothing for its cells.
    if (grid->rowCount() == 0)
        missing << QStringLiteral("StringGrid1");
    for (int row = 0; row < grid->rowCount(); ++row)
        for (int column = 0; column < grid->columnCount(); ++column) {
            const QTableWidgetItem *item = grid->item(row, column);
            const Zero zero = column == kPageRankColumn || column == kWeightColumn
                                  ? Zero::IsAValue
                                  : Zero::IsFailure;
            // A missing item counts as a missing figure, just like a failure text.
            if (!item || isFailure(item->text(), zero))
                missing << QStringLiteral("StringGrid1[%1,%2]").arg(row).arg(column);
        }
    // The marks come from the audit record's rows, which are indexed on their own, apart from the
    // grid's rows.
    const std::vector<tolvera::AuditRowRecord> &rows = form.linksTab().record().rows;
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (!rowMarkedRight(rows[row]))
            missing << QStringLiteral("StringGrid1[%1] marks").arg(row);
    for (const QLabel *label : form.links().labels)
        if (wrongFigure(form, label, label->text(),
                        zeroIsAValue(label->objectName()) ? Zero::IsAValue : Zero::IsFailure))
            missing << label->objectName();
    return missing;
}

} // namespace demo
