#include "shell/grid_columns.h"

#include "shell/shown_value.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolTip>
#include <algorithm>
#include <numeric>

namespace tolvera {

namespace {

// Shows a cell's whole text in its tooltip when the view elides it.
class WholeTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override {
        if (event->type() != QEvent::ToolTip || !elided(view, option, index))
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString own = index.data(Qt::ToolTipRole).toString();
        const QString whole = index.data(Qt::DisplayRole).toString();
        QToolTip::showText(event->globalPos(),
                           plainToolTip(own.isEmpty() ? whole : whole + u'\n' + own),
                           view->viewport(), option.rect);
        return true;
    }

private:
    // The view draws a cell's text between margins of the focus frame's width plus one.
    bool elided(const QAbstractItemView *view, const QStyleOptionViewItem &option,
                const QModelIndex &index) const {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QStyle *style = view->style();
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, view);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        return cell.fontMetrics.horizontalAdvance(cell.text) > text.width() - 2 * margin;
    }
};

} // namespace

std::vector<int> shareWidth(const std::vector<ColumnDemand> &columns, int room) {
    std::vector<int> widths(columns.size());
    std::vector<std::size_t> sharing;
    int left = room;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int want = std::max(columns[i].least, columns[i].need);
        if (columns[i].takesRoom) {
            sharing.push_back(i);
            continue;
        }
        widths[i] = want;
        left -= want;
    }
    const auto wanted = [&columns](std::size_t i) {
        return std::max(columns[i].least, columns[i].need);
    };
    std::stable_sort(sharing.begin(), sharing.end(),
                     [&wanted](std::size_t a, std::size_t b) { return wanted(a) < wanted(b); });
    for (std::size_t k = 0; k < sharing.size(); ++k) {
        const std::size_t i = sharing[k];
        const int share = left / static_cast<int>(sharing.size() - k);
        widths[i] = std::max(columns[i].least, std::min(wanted(i), share));
        left -= widths[i];
    }
    return widths;
}

FittedColumns::FittedColumns(QTableWidget *grid, std::vector<int> own, std::set<int> takingRoom)
    : QObject(grid)
    , grid_(grid)
    , own_(std::move(own))
    , takingRoom_(std::move(takingRoom))
    , need_(own_.size(), 0) {
    grid_->setWordWrap(false); // one line a cell: a long text elides, never breaks in half
    grid_->setItemDelegate(new WholeTextDelegate(grid_));
    connect(grid_->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &first, const QModelIndex &last) { measure(first, last); });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int) {
                if (!applying_)
                    dragged_.insert(column);
            });
}

void FittedColumns::restart() {
    std::fill(need_.begin(), need_.end(), 0);
    dragged_.clear();
    apply();
}

void FittedColumns::measure(const QModelIndex &first, const QModelIndex &last) {
    QStyleOptionViewItem option;
    option.initFrom(grid_);
    option.font = grid_->font();
    option.fontMetrics = QFontMetrics(option.font);
    const int icon = grid_->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, grid_);
    option.decorationSize = QSize(icon, icon);
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const QAbstractItemDelegate *delegate = grid_->itemDelegate();
    const int gridLine = grid_->showGrid() ? 1 : 0; // a cell is drawn beside its grid line
    bool grew = false;
    const int lastColumn = std::min<int>(last.column(), static_cast<int>(need_.size()) - 1);
    for (int column = std::max(0, first.column()); column <= lastColumn; ++column) {
        for (int row = first.row(); row <= last.row(); ++row) {
            const int need =
                delegate->sizeHint(option, grid_->model()->index(row, column)).width() + gridLine;
            if (need > need_[static_cast<std::size_t>(column)]) {
                need_[static_cast<std::size_t>(column)] = need;
                grew = true;
            }
        }
    }
    if (grew)
        apply();
}

int FittedColumns::room() const {
    // The vertical scroll bar may come with the next rows: its room is kept free.
    const int bar = grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_);
    return grid_->contentsRect().width() - bar;
}

void FittedColumns::apply() {
    const int columns = std::min<int>(grid_->columnCount(), static_cast<int>(own_.size()));
    std::vector<ColumnDemand> demands;
    for (int column = 0; column < columns; ++column) {
        const auto at = static_cast<std::size_t>(column);
        if (dragged_.count(column)) {
            const int width = grid_->columnWidth(column);
            demands.push_back({width, width, false});
            continue;
        }
        demands.push_back({own_[at], need_[at], takingRoom_.count(column) > 0});
    }
    const std::vector<int> widths = shareWidth(demands, room());
    applying_ = true;
    for (int column = 0; column < columns; ++column)
        if (grid_->columnWidth(column) != widths[static_cast<std::size_t>(column)])
            grid_->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
    applying_ = false;
}

} // namespace tolvera
