#pragma once

#include "history/audit_comparison.h"
#include "linkaudit/link_table.h"
#include "records/run_book.h"
#include "runs/delivery_channel.h"
#include "runs/worker.h"
#include "runs/worker_gate.h"

#include <memory>

namespace tolvera {

class FittedColumns;
class TForm1;
struct LinkControls;

// The friend-link tab at work: the harvest into Client1, the audit of every linked
// site, the own-site figures, the summary, the supervising timer and the double
// click that opens a host. Deliveries of a superseded audit are dropped.
class LinksTab : public DeliveryReceiver {
    Q_OBJECT
public:
    explicit LinksTab(TForm1 &form);
    ~LinksTab() override; // closes the channel: later deliveries are dropped

    void Button4Click(); // harvests, then starts the audit
    void Button5Click(); // requests a stop
    void Timer2Timer();
    void initStringGrid(const LinkTable &table);
    void StringGrid1DblClick(int row, int column);
    // "导出为 CSV…": the grid and the summary as shown, into a file the user names.
    void exportCsv();

    std::uint8_t linkStop() const { return linkStop_->load(); }
    // What the newest audit found, as the tab has received it.
    const RunRecord &record() const { return runs_.record(RunKind::Audit); }
    const LinkTable &Client1() const { return client1_; }

    void receive(const Delivery &delivery) override;
    void receiveAll(const std::vector<Delivery> &deliveries) override;

signals:
    void harvested(int links); // Client1 is filled; the grid is about to be laid out
    // The grid is laid out and the workers handed to the thread that starts them:
    // the click's handler returns to the window's event loop.
    void auditLaunched();

private:
    void reset();
    // The controls show what the audit's record holds: a row's cell, a summary
    // figure, Label10 worked out from Label5 and Label2.
    void renderCell(int row, FigureId cell);
    void renderRow(int row);
    void renderSummary(FigureId figure);
    void renderValidOutput();
    static QString goneNote(const QStringList &gone); // Label1's word on partners gone
    void compareWith(RunRecord previous); // the previous audit came: every row is drawn again
    void closeGate();
    int links() const;
    RunRecord &audit() { return runs_.record(RunKind::Audit); }
    static QDateTime now();

    TForm1 &form_;
    const LinkControls &controls_;
    std::shared_ptr<DeliveryChannel> channel_;
    std::shared_ptr<StopFlag> linkStop_;
    RunBook runs_;
    AuditComparison comparison_; // with the same site's previous audit
    LinkTable client1_;
    std::shared_ptr<WorkerGate> auditGate_; // the newest audit's
    FittedColumns *columns_;                // the grid's, which owns it
};

} // namespace tolvera
