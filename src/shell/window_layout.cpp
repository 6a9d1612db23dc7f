/*
 * Builds the main window's widget tree from one static table of control rows. makeLayout lists
 * each control's kind, parent name, geometry, tab order, text, colour and font, then appends the
 * count-grid boxes generated from the grid arrays. buildWindowLayout walks the table in order,
 * turns each row into a widget through create, and parents it by name under a row made earlier, or
 * under the window when the parent is empty. setTabOrders then chains the rows that have a tab
 * stop. Parents are looked up among the widgets already made, so each row must come after the row
 * it names as its parent.
 */
#include "shell/window_layout.h"

#include "shell/caption_backdrop.h"
#include "shell/count_box.h"
#include "shell/fitting_label.h"
#include "shell/picture_button.h"
#include "shell/two_tone_progress_bar.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <algorithm>
#include <map>

namespace tolvera {

namespace {

using K = ControlKind;

// Used by the Input rows that name it and as create's fallback for the Input kind, so those rows
// look the same either way.
constexpr QRgb kInputColour = qRgb(251, 251, 251);
constexpr QRgb kPositionColour = qRgb(238, 246, 249);
// Pixel size that buildWindowLayout gives Input, Result and LinkBox rows whose fontPixels is 0.
constexpr int kBoxFont = 15;

// Placeholder of n spaces; labels and never-filled grid boxes start with this text instead of an
// empty one.
const QString blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

// The count grid: column lefts and widths per engine, row tops per kind, tab orders.
constexpr int kGridLeft[] = {125, 202, 278, 353, 426};
// Indexed by engine in kGridEngines order. kGridTop is indexed by row and has one entry for each
// of the kGridRows rows.
constexpr int kGridWidth[] = {73, 71, 70, 69, 69};
constexpr int kGridTop[] = {286, 313, 339, 365, 390, 417};
// Rows 1 and 2 in the order the original window's tab stops run; rows 3 to 6
// column by column from 25.
constexpr int kGridTabOrder[5][2] = {{0, 6}, {8, 7}, {10, 9}, {11, 12}, {14, 13}};

// Rows 0 and 1 take their stop from kGridTabOrder. Later rows get 25 + engine*4 + (row-2), so each
// engine takes four consecutive stops: engine 1 row 3 gives 25+4+1 = 30, and engine 4 row 5 gives
// 25+16+3 = 44.
int gridTabOrder(int engine, int row) {
    return row < 2 ? kGridTabOrder[engine][row] : 25 + engine * 4 + (row - 2);
}

// Called once, by windowLayout. Row order sets the stacking among siblings and must list each
// parent before its children.
std::vector<ControlRow> makeLayout() {
    std::vector<ControlRow> rows = {
        // The window, back to front.
        {"RzBackground3", K::Backdrop, "", -11, -34, 800, 600},
        {"RzPageControl1", K::PageControl, "", 0, 63, 787, 476},
        {"TabSheet1", K::Page, "RzPageControl1", 0, 0, 0, 0},
        {"TabSheet2", K::Page, "RzPageControl1", 0, 0, 0, 0, kNoTabStop, {}, 0, 13, "Verdana"},
        {"WebBrowser2", K::Browser, "", -3, 537, 777, 29},
        {"RzBmpButton1", K::Badge, "", 637, 63, 145, 22},

        // Site overview.
        {"RzBackground1", K::Backdrop, "TabSheet1", -6, -27, 806, 475},
        {"Edit1", K::Input, "TabSheet1", 99, 18, 260, 18, 1, {}, kInputColour},
        {"BitBtn1", K::QueryButton, "TabSheet1", 371, 15, 59, 25, 2},
        {"Button3", K::StopButton, "TabSheet1", 441, 15, 59, 25, 3},
        {"RzProgressBar1",
         K::ProgressBar,
         "TabSheet1",
         553,
         13,
         228,
         28,
         kNoTabStop,
         {},
         qRgb(236, 244, 251)},
        {"Edit2", K::Result, "TabSheet1", 90, 68, 151, 17, 17},
        {"Edit3", K::Result, "TabSheet1", 90, 90, 151, 17, 18},
        {"Edit6", K::Result, "TabSheet1", 90, 114, 151, 17, 19},
        {"Edit7", K::Result, "TabSheet1", 90, 138, 151, 17, 20},
        {"Edit4", K::Result, "TabSheet1", 90, 160, 151, 17, 21},
        {"Edit5", K::TextLabel, "TabSheet1", 93, 181, 157, 13, kNoTabStop, blanks(18), 0, 12},
        {"Image1", K::Picture, "TabSheet1", 338, 65, 164, 147},
        {"TXTGJ1", K::Input, "TabSheet1", 552, 83, 139, 18, 4, {}, kInputColour},
        {"BitBtn2", K::QueryButton, "TabSheet1", 695, 78, 59, 25, 5},
        {"TXTBDPH1", K::Result, "TabSheet1", 597, 127, 65, 17, 16, {}, kPositionColour},
        {"TXTGGPH1", K::Result, "TabSheet1", 597, 163, 65, 17, 15, {}, kPositionColour},
        {"WebBrowser1", K::Browser, "TabSheet1", 550, 183, 231, 264, 23},
        {"Image2", K::ClickArea, "TabSheet1", 136, 258, 45, 19},
        {"Image3", K::ClickArea, "TabSheet1", 212, 259, 46, 17},
        {"Image4", K::ClickArea, "TabSheet1", 289, 260, 44, 15},
        {"Image5", K::ClickArea, "TabSheet1", 364, 258, 43, 18},
        {"Image6", K::ClickArea, "TabSheet1", 439, 258, 40, 19},

        // Friend-link audit.
        {"RzBackground2", K::Backdrop, "TabSheet2", -6, -27, 796, 477},
        {"Edit8",
         K::Input,
         "TabSheet2",
         98,
         17,
         261,
         20,
         0,
         {},
         kInputColour,
         kBoxFont,
         "MS Sans Serif"},
        {"Button4", K::QueryButton, "TabSheet2", 369, 14, 59, 25, 1},
        {"Button5", K::StopButton, "TabSheet2", 439, 14, 59, 25, 2},
        {"RzProgressBar2",
         K::ProgressBar,
         "TabSheet2",
         553,
         12,
         227,
         28,
         kNoTabStop,
         {},
         qRgb(232, 241, 246)},
        {"StringGrid1", K::Grid, "TabSheet2", -2, 77, 784, 314, 3, {}, 0, 12, "MS Sans Serif"},
        {"Label1", K::TextLabel, "TabSheet2", 152, 399, 40, 16, kNoTabStop, blanks(8)},
        {"Label2", K::TextLabel, "TabSheet2", 309, 399, 40, 16, kNoTabStop, blanks(8)},
        {"Label3", K::TextLabel, "TabSheet2", 445, 399, 65, 16, kNoTabStop, blanks(13)},
        {"Label4", K::TextLabel, "TabSheet2", 569, 399, 65, 16, kNoTabStop, blanks(13)},
        {"Label5", K::TextLabel, "TabSheet2", 693, 399, 65, 16, kNoTabStop, blanks(13)},
        {"Label9", K::TextLabel, "TabSheet2", 152, 426, 65, 16, kNoTabStop, blanks(13)},
        {"Label10", K::TextLabel, "TabSheet2", 309, 426, 39, 16, kNoTabStop, blanks(13)},
        {"Label6", K::TextLabel, "TabSheet2", 445, 426, 65, 16, kNoTabStop, blanks(13)},
        {"Label7", K::TextLabel, "TabSheet2", 569, 426, 65, 16, kNoTabStop, blanks(13)},
        {"Label8", K::TextLabel, "TabSheet2", 693, 426, 65, 16, kNoTabStop, blanks(13)},
    };
    // Appends 5 × kGridRows LinkBox rows under TabSheet1, engine by engine. Each is 17 pixels high
    // and named by gridBoxName, and its left, top and width come from the grid arrays.
    for (int engine = 0; engine < 5; ++engine) {
        for (int row = 0; row < kGridRows; ++row) {
            const bool neverFilled = engine == 2 && row >= 2; // Yahoo has no time windows
            // A box flagged neverFilled gets fixed text of nine blanks and three dashes; every
            // other box starts empty.
            rows.push_back({gridBoxName(engine, row), K::LinkBox, "TabSheet1", kGridLeft[engine],
                            kGridTop[row], kGridWidth[engine], 17, gridTabOrder(engine, row),
                            neverFilled ? blanks(9) + QStringLiteral("---") : QString()});
        }
    }
    return rows;
}

// Starts from the font the widget already has and overrides only what the row sets. A null family
// or a zero size leaves that part as inherited.
QFont fontFor(const ControlRow &row, const QFont &inherited) {
    QFont font = inherited;
    if (row.fontFamily)
        font.setFamilies({QString::fromLatin1(row.fontFamily)});
    if (row.fontPixels)
        font.setPixelSize(row.fontPixels);
    return font;
}

// The default argument lets create pass a QLineEdit subclass (CountBox) and still get the same
// setup. The row's background is used unless it is 0, in which case the kind's fallback colour
// applies.
QWidget *lineEdit(const ControlRow &row, bool readOnly, QRgb fallback,
                  QLineEdit *edit = new QLineEdit) {
    edit->setText(row.text);
    edit->setFrame(false);
    edit->setReadOnly(readOnly);
    edit->setTextMargins(0, 0, 0, 0);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, QColor::fromRgb(row.background ? row.background : fallback));
    edit->setPalette(palette);
    return edit;
}

// Same pattern as lineEdit: the caller may pass a QLabel subclass. The background is translucent
// so the backdrop behind shows through.
QWidget *label(const ControlRow &row, bool hand, QLabel *text = new QLabel) {
    text->setText(row.text);
    text->setAttribute(Qt::WA_TranslucentBackground);
    if (hand)
        text->setCursor(Qt::PointingHandCursor);
    return text;
}

// The row's background becomes the bar's second tone. The bar starts at 0 of 100 and shows the
// percentage followed by a space and a percent sign.
QWidget *progressBar(const ControlRow &row) {
    auto *bar = new QProgressBar;
    TwoToneProgressBar::apply(bar, QColor(8, 211, 239), QColor::fromRgb(row.background));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setFormat(QStringLiteral("%p %"));
    bar->setAlignment(Qt::AlignCenter);
    return bar;
}

// Document mode with no base line, and a style sheet that fixes every tab at 130 by 22 pixels. The
// selected or hovered tab switches to blue text on the page colour.
QWidget *pageControl() {
    auto *pages = new QTabWidget;
    pages->setDocumentMode(true);
    pages->tabBar()->setDrawBase(false);
    pages->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { width: 130px; height: 22px; font-family: 'MS Sans Serif'; font-size: "
        "15px; color: rgb(240, 238, 225); background: rgb(184, 222, 241); "
        "border-top-left-radius: 6px; border-top-right-radius: 6px; margin-right: 2px; }"
        "QTabBar::tab:selected, QTabBar::tab:hover { color: blue; background: rgb(217, 233, "
        "248); }"));
    return pages;
}

// Row height is fixed at 20 pixels. The table starts hidden and stays hidden until other code
// shows it.
QWidget *grid() {
    auto *table = new QTableWidget;
    table->setFrameShape(QFrame::NoFrame);
    table->verticalHeader()->hide(); // no fixed column
    table->verticalHeader()->setDefaultSectionSize(20);
    table->hide(); // until an audit fills it
    return table;
}

QWidget *browser() {
    auto *pane = new QTextBrowser;
    pane->setFrameShape(QFrame::NoFrame);
    pane->setOpenLinks(false); // a pane shows what it is given and navigates nowhere
    return pane;
}

// One case per ControlKind. The trailing plain QWidget is reached only for a value outside the
// enum. In the Picture case, label returns the QLabel it was given, so the cast recovers the new
// QLabel.
QWidget *create(const ControlRow &row) {
    switch (row.kind) {
    case K::Backdrop:
        return new CaptionBackdrop(row.name);
    case K::PageControl:
        return pageControl();
    case K::Page: {
        auto *page = new QWidget;
        page->setAutoFillBackground(true);
        QPalette palette = page->palette();
        palette.setColor(QPalette::Window, QColor(217, 233, 248));
        page->setPalette(palette);
        return page;
    }
    case K::Input:
        return lineEdit(row, false, kInputColour);
    case K::Result:
        return lineEdit(row, true, qRgb(255, 255, 255));
    case K::LinkBox: {
        QWidget *box = lineEdit(row, true, qRgb(255, 255, 255), new CountBox);
        box->setCursor(Qt::PointingHandCursor);
        return box;
    }
    case K::TextLabel:
        return label(row, false, new FittingLabel);
    case K::Picture: {
        auto *picture = static_cast<QLabel *>(label(row, true));
        picture->setScaledContents(true);
        return picture;
    }
    case K::ClickArea:
        return label(row, true);
    case K::QueryButton:
        return new PictureButton(QStringLiteral("查询"), QStringLiteral(":/art/query"));
    case K::StopButton:
        return new PictureButton(QStringLiteral("停止"), QStringLiteral(":/art/stop"));
    case K::ProgressBar:
        return progressBar(row);
    case K::Browser:
        return browser();
    case K::Badge: {
        auto *badge = new QLabel;
        badge->setPixmap(QPixmap(QStringLiteral(":/art/badge.png")));
        return badge;
    }
    case K::Grid:
        return grid();
    }
    return new QWidget;
}

void setTabOrders(const std::map<QString, QWidget *> &made) {
    std::vector<const ControlRow *> stops;
    for (const ControlRow &row : windowLayout())
        if (row.tabOrder != kNoTabStop)
            stops.push_back(&row);
    std::stable_sort(stops.begin(), stops.end(), [](const ControlRow *a, const ControlRow *b) {
        return a->parent != b->parent ? a->parent < b->parent : a->tabOrder < b->tabOrder;
    });
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(made.at(stops[i - 1]->name), made.at(stops[i]->name));
}

} // namespace

// "TXT", the engine's code and the 1-based row; for example, engine 2 row 0 gives "TXTYH1".
QString gridBoxName(int engine, int row) {
    return QStringLiteral("TXT%1%2").arg(QLatin1String(kGridEngines[engine])).arg(row + 1);
}

// A function-local static built on the first call. Later calls return the same vector, so the row
// pointers setTabOrders keeps stay valid.
const std::vector<ControlRow> &windowLayout() {
    static const std::vector<ControlRow> rows = makeLayout();
    return rows;
}

// Parents are resolved through made, keyed by row name. Tab orders are set only after every widget
// exists, because setTabOrder needs both widgets of each pair.
void buildWindowLayout(QWidget *window) {
    std::map<QString, QWidget *> made;
    for (const ControlRow &row : windowLayout()) {
        // made.at throws std::out_of_range if the parent row has not been created yet.
        QWidget *parent = row.parent.isEmpty() ? window : made.at(row.parent);
        QWidget *widget = create(row);
        widget->setObjectName(row.name);
        // An explicit row size wins. Otherwise the three edit kinds get kBoxFont, and every other
        // kind gets 0, which keeps the inherited font.
        const int fontPixels =
            row.fontPixels ? row.fontPixels
            : (row.kind == K::Input || row.kind == K::Result || row.kind == K::LinkBox) ? kBoxFont
                                                                                        : 0;
        // A copy carries the resolved size into fontFor without touching the shared static table.
        ControlRow styled = row;
        styled.fontPixels = fontPixels;
        // Page rows become untitled tabs of their parent, which must be the PageControl widget for
        // the cast. The tab widget places them, so their zero geometry is never applied.
        if (row.kind == K::Page) {
            auto *pages = static_cast<QTabWidget *>(parent);
            pages->addTab(widget, QString());
        } else {
            widget->setParent(parent);
            widget->setGeometry(row.x, row.y, row.w, row.h);
        }
        // Only rows with a size or a family get a font of their own; others keep what they inherit
        // from the parent.
        if (fontPixels || row.fontFamily)
            widget->setFont(fontFor(styled, widget->font()));
        made.emplace(row.name, widget);
    }
    setTabOrders(made);
}

} // namespace tolvera
