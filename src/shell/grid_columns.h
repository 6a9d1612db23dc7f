#pragma once

#include <QObject>
#include <set>
#include <vector>

class QModelIndex;
class QTableWidget;

namespace tolvera {

// What one column of a grid asks for: at least its own width, more when its widest
// cell needs more. A column that takes room (a host, a date) gets what its cells
// need only as far as the grid's width lasts; its cells then show elided.
struct ColumnDemand {
    int least = 0;
    int need = 0;
    bool takesRoom = false;
};

// The widths of the columns within `room` pixels: a column that does not take room
// gets max(least, need); the room left is shared among those that do, the smaller
// needs served whole first, none below its own width.
std::vector<int> shareWidth(const std::vector<ColumnDemand> &columns, int room);

// How a column of a fitted grid takes its width.
enum class ColumnFit {
    Own,       // its own width: its cells never need more (a sequence number, 有/无)
    Grows,     // wider where a cell needs it: a count is never cut
    TakesRoom, // what its cells need, as far as the grid's width lasts (a host, a date)
};

struct ColumnRule {
    int own;
    ColumnFit fit;
};

// Keeps a grid's columns as wide as their cells need, within the grid's width (see
// shareWidth), as cells change; a column the user has dragged keeps the width the
// user gave it until restart. Cells stay whole in the model: a cell the view shows
// elided has its whole text first in its tooltip.
class FittedColumns : public QObject {
public:
    FittedColumns(QTableWidget *grid, std::vector<ColumnRule> columns);

    // A new filling of the grid: the own widths again, the user's drags forgotten.
    void restart();

private:
    void measure(const QModelIndex &first, const QModelIndex &last);
    void apply();
    int room() const;

    QTableWidget *grid_;
    std::vector<ColumnRule> columns_;
    std::vector<int> need_;
    std::set<int> dragged_;
    bool applying_ = false;
};

} // namespace tolvera
