/*
 * Fits a QTableWidget's column widths to its cells as the cells change. FittedColumns listens to
 * the model's dataChanged signal and measures each changed cell of a column that may grow, using
 * CellRuler. It keeps the widest width seen for each column in need_, and when any column grew it
 * calls apply. apply builds one ColumnDemand per column and lets shareWidth divide the grid's
 * width among them. A header resize that apply did not cause marks its column as dragged, and
 * later applies keep that width. WholeTextDelegate, installed on the grid, puts an elided cell's
 * whole text at the head of its tooltip.
 */
#include "shell/grid_columns.h"

#include "shell/shown_value.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace tolvera {

namespace {

// Shows a cell's whole text in its tooltip when the view elides it.
class WholeTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override {
        // Any other help event, or a cell whose text fits, gets the base class's handling, which
        // shows the cell's own tooltip when it has one.
        if (event->type() != QEvent::ToolTip || !elided(view, option, index))
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString own = index.data(Qt::ToolTipRole).toString();
        const QString whole = index.data(Qt::DisplayRole).toString();
        // The display text comes first, with the cell's own tooltip on the next line when there is
        // one; passing option.rect keeps the tip up only while the pointer stays in the cell.
        QToolTip::showText(event->globalPos(),
                           plainToolTip(own.isEmpty() ? whole : whole + u'\n' + own),
                           view->viewport(), option.rect);
        // Returning true marks the event handled, so the base class shows no tip of its own over
        // this one.
        return true;
    }

private:
    // The view draws a cell's text between margins of the focus frame's width plus one.
    bool elided(const QAbstractItemView *view, const QStyleOptionViewItem &option,
                const QModelIndex &index) const {
        // The copy, filled by initStyleOption, carries the cell's own text, font and decoration,
        // so the text rect leaves room for an icon.
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QStyle *style = view->style();
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, view);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        // Example: a 100-pixel text rect with a focus margin of 2 leaves 100 - 2 * 3 = 94 pixels,
        // so a 95-pixel advance counts as elided.
        return cell.fontMetrics.horizontalAdvance(cell.text) > text.width() - 2 * margin;
    }
};

// The width a cell's text, its decoration and the view's margins take. The view
// draws a cell's text between margins of the focus frame's width plus one, beside
// its grid line, after its decoration and another such margin.
class CellRuler {
public:
    explicit CellRuler(const QTableWidget *grid)
        : grid_(grid)
        , metrics_(grid->font())
        , margin_(grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) {}

    int widthOf(const QModelIndex &cell) const {
        const QString text = cell.data(Qt::DisplayRole).toString();
        // A cell with a font of its own is measured in that font; otherwise the grid's font is
        // used.
        const QVariant font = cell.data(Qt::FontRole);
        const qreal advance = font.isValid()
                                  ? QFontMetricsF(font.value<QFont>()).horizontalAdvance(text)
                                  : metrics_.horizontalAdvance(text);
        // Rounded up so a fractional advance never leaves the text a pixel short; advance 80.3,
        // margin 3 and a shown grid give 81 + 6 + 1 = 88.
        int width =
            static_cast<int>(std::ceil(advance)) + 2 * margin_ + (grid_->showGrid() ? 1 : 0);
        const QVariant decoration = cell.data(Qt::DecorationRole);
        // A decoration adds its device-independent width plus one more margin; a 6-pixel dot turns
        // 88 into 97.
        if (decoration.canConvert<QPixmap>() && !decoration.value<QPixmap>().isNull())
            width += decoration.value<QPixmap>().deviceIndependentSize().toSize().width() + margin_;
        return width;
    }

private:
    const QTableWidget *grid_;
    QFontMetricsF metrics_;
    int margin_;
};

} // namespace

// Fixed columns are served first and subtracted from room. What is left may go negative, and then
// every sharing column gets only its least width.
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
    // Serving the smallest wants first lets a column that needs less than an equal share pass its
    // unused part on to wider ones; stable_sort keeps ties in column order.
    std::stable_sort(sharing.begin(), sharing.end(),
                     [&wanted](std::size_t a, std::size_t b) { return wanted(a) < wanted(b); });
    for (std::size_t k = 0; k < sharing.size(); ++k) {
        const std::size_t i = sharing[k];
        // Each sharing column is offered an equal part of what is left. With 300 left and wants 50
        // and 400 (least 40), the first gets min(50, 150) = 50 and the second gets min(400, 250) =
        // 250.
        const int share = left / static_cast<int>(sharing.size() - k);
        widths[i] = std::max(columns[i].least, std::min(wanted(i), share));
        left -= widths[i];
    }
    return widths;
}

// Parented to the grid, so it is deleted with the grid.
FittedColumns::FittedColumns(QTableWidget *grid, std::vector<ColumnRule> columns)
    : QObject(grid)
    , grid_(grid)
    , columns_(std::move(columns))
    , need_(columns_.size(), 0) {
    grid_->setWordWrap(false); // one line a cell: a long text elides, never breaks in half
    grid_->setItemDelegate(new WholeTextDelegate(grid_));
    // Each data change measures only the changed rectangle of cells.
    connect(grid_->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &first, const QModelIndex &last) { measure(first, last); });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int) {
                // apply's own setColumnWidth calls also emit sectionResized; applying_ keeps them
                // from counting as user drags.
                if (!applying_)
                    dragged_.insert(column);
            });
}

// With every need at zero, each column's demand falls back to its own width.
void FittedColumns::restart() {
    std::fill(need_.begin(), need_.end(), 0);
    dragged_.clear();
    apply();
}

// Hundreds of rows arrive at once: a cell is measured by its font's advance, not
// laid out by the delegate, and only in the columns that can grow.
void FittedColumns::measure(const QModelIndex &first, const QModelIndex &last) {
    const CellRuler ruler(grid_);
    bool grew = false;
    // The changed range is clipped to the columns that have a rule; columns beyond columns_ are
    // never measured.
    const int lastColumn = std::min<int>(last.column(), static_cast<int>(columns_.size()) - 1);
    for (int column = std::max(0, first.column()); column <= lastColumn; ++column) {
        const auto at = static_cast<std::size_t>(column);
        if (columns_[at].fit == ColumnFit::Own)
            continue;
        for (int row = first.row(); row <= last.row(); ++row) {
            const int need = ruler.widthOf(grid_->model()->index(row, column));
            // need_ only grows until restart: a cell that becomes narrower leaves its column as
            // wide as before.
            if (need > need_[at]) {
                need_[at] = need;
                grew = true;
            }
        }
    }
    // Only growth lays the columns out again, so a burst of narrower or equal cells costs no
    // apply.
    if (grew)
        apply();
}

int FittedColumns::room() const {
    // The vertical scroll bar may come with the next rows: its room is kept free.
    const int bar = grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_);
    // A 600-pixel contents rect and a 16-pixel bar extent leave 584 pixels to share.
    return grid_->contentsRect().width() - bar;
}

void FittedColumns::apply() {
    // Only columns that are both in the grid and in the rules are laid out.
    const int columns = std::min<int>(grid_->columnCount(), static_cast<int>(columns_.size()));
    std::vector<ColumnDemand> demands;
    for (int column = 0; column < columns; ++column) {
        const auto at = static_cast<std::size_t>(column);
        if (dragged_.count(column)) {
            const int width = grid_->columnWidth(column);
            // A dragged column asks exactly its current width and takes no share, so it keeps the
            // user's width and that width is subtracted from the room.
            demands.push_back({width, width, false});
            continue;
        }
        demands.push_back({columns_[at].own, need_[at], columns_[at].fit == ColumnFit::TakesRoom});
    }
    const std::vector<int> widths = shareWidth(demands, room());
    // Widths that are already right are not written again, so they emit no resize.
    applying_ = true;
    for (int column = 0; column < columns; ++column)
        if (grid_->columnWidth(column) != widths[static_cast<std::size_t>(column)])
            grid_->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
    applying_ = false;
}

} // namespace tolvera
