#pragma once

#include "history/figure_series.h"

#include <QWidget>
#include <vector>

class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QTableWidget;

namespace tolvera {

class RunHistory;

// The recorded runs of one site, newest first, and one figure's curve over them
// (Qt Charts): the y-axis fitted to the recorded range with its ticks at round
// values, positions with 1 at the top, the best and the worst point marked, failed
// runs as gaps; a point's tooltip says its date and value, a gap's why the run had
// none. The table lists the runs that hold the figure, or every run. Not modal;
// the shown history can be exported to CSV. The runs are read by the history's
// writer, never on the window's thread: the window shows at once and fills when they
// come, and again for each figure chosen (the list of runs and that one figure).
class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    HistoryWindow(QWidget *parent, const RunHistory &history, const QString &site, FigureId figure);

    void showFigure(FigureId figure); // the chooser's choice, and tests'
    FigureId figure() const { return figure_; }
    // Waiting for the runs of the figure last chosen.
    bool isLoading() const { return asked_ != answered_; }
    const std::vector<SeriesPoint> &series() const { return series_; }
    // The rows an export writes.
    QList<QStringList> exportRows() const;
    // The chart's tooltip at a point of its view: the nearest run's date and value,
    // or at a gap why that run has none; empty away from every run.
    QString toolTipAt(const QPoint &viewPoint) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeRuns(std::vector<StoredRun> runs);
    void fillTable();
    void drawCurve();
    void exportCsv();

    const RunHistory &history_;
    QString site_;
    std::vector<StoredRun> runs_;
    int asked_ = 0; // questions asked of the history, the newest answered
    int answered_ = 0;
    FigureId figure_;
    std::vector<SeriesPoint> series_;
    QLabel *heading_ = nullptr;
    QComboBox *chooser_ = nullptr;
    QChartView *chart_ = nullptr;
    QTableWidget *table_ = nullptr;
    QCheckBox *allRuns_ = nullptr;
    QLabel *gone_ = nullptr;
};

// The figures a curve can be drawn of, in the chooser's order: those with numbers.
const std::vector<FigureId> &chartableFigures();

} // namespace tolvera
