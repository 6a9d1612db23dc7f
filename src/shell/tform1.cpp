/*
 * Builds the main window: lays out the controls, binds each one by object name into the two
 * control structs, then sets titles, the tray menu, placeholders, saved inputs, timers and the
 * vendor panes. The history store is made after that and before the two tab objects, which reach
 * the controls through overview() and links(). The destructor undoes this in reverse: tabs first,
 * then history's finish, then the tray icon. Closing the window removes the tray icon and emits
 * closed, which the program connects to quit; Ctrl+H opens a history window for the current tab's
 * site, replacing any open one.
 */
#include "shell/tform1.h"

#include "fetch/text.h"
#include "shell/enter_as_tab.h"
#include "shell/history_window.h"
#include "shell/input_texts.h"
#include "shell/links_tab.h"
#include "shell/named_control.h"
#include "shell/overview_tab.h"
#include "shell/picture_button.h"
#include "shell/placeholder.h"
#include "shell/run_history.h"
#include "shell/tray_controller.h"
#include "shell/vendor_panes.h"
#include "shell/window_layout.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>

// The artwork and the bundled pages live in a static library: its resources
// must be registered by hand, or the linker drops them.
static void registerAssets() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, hence this free function outside tolvera.
    Q_INIT_RESOURCE(assets);
}

namespace tolvera {

namespace {

// Both supervising timers are already running at 500 ms when returned, before the window is even
// shown.
constexpr int kTimerIntervalMs = 500;

QIcon programIcon() {
    QIcon icon;
    // One file per size, from icon_16.png to icon_128.png, so Qt can pick the closest one; the
    // resources must be registered first, which the constructor does before calling this.
    for (const int size : {16, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/art/icon_%1.png").arg(size), QSize(size, size));
    return icon;
}

QTimer *supervisingTimer(QObject *owner, const QString &name) {
    auto *timer = new QTimer(owner);
    timer->setObjectName(name);
    timer->setInterval(kTimerIntervalMs);
    timer->start();
    return timer;
}

} // namespace

TForm1::Options TForm1::defaultOptions() {
    // Tray use follows what the desktop offers at start; the empty settings folder picks the
    // default settings file and historyFolder keeps its default.
    return {QSystemTrayIcon::isSystemTrayAvailable(), QString()};
}

TForm1::TForm1(const Options &options)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , settings_(options.settingsFolder.isEmpty() ? SettingsFile()
                                                 : SettingsFile(options.settingsFolder)) {
    registerAssets();
    setObjectName(QStringLiteral("Form1"));
    setFixedSize(786, 565);
    // The size is set in pixels, so it stays 11 px regardless of screen resolution; a family
    // missing on the system is replaced by Qt's fallback.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(184, 222, 241));
    setPalette(palette);
    setWindowIcon(programIcon());
    // Order matters: collectControls finds controls by name, so the layout must exist first, and
    // formCreate uses the collected pointers for placeholders and saved input.
    buildWindowLayout(this);
    collectControls();
    formCreate(options);
    // Made after formCreate and before the tabs, since the tabs hand it their runs and must never
    // outlive it.
    history_ = std::make_unique<RunHistory>(this, options.historyFolder);
    auto *historyKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+H")), this);
    connect(historyKey, &QShortcut::activated, this, &TForm1::showHistory);
    overviewTab_ = std::make_unique<OverviewTab>(*this);
    linksTab_ = std::make_unique<LinksTab>(*this);
    // Centres the window in the primary screen's usable area; with no screen it stays where the
    // platform puts it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TForm1::~TForm1() {
    // The runs go first: their channels close before any control they fill is gone.
    overviewTab_.reset();
    linksTab_.reset();
    // The runs the tabs handed over are written before the window goes, or said lost.
    history_->finish();
    history_.reset();
    // FormDestroy: no icon may outlive the window.
    tray_->removeIcon();
}

// Every lookup goes by object name, so renaming a control in the layout breaks its binding here.
void TForm1::collectControls() {
    auto edit = [this](const QString &name) { return named<QLineEdit>(this, name); };
    auto label = [this](const QString &name) { return named<QLabel>(this, name); };
    auto button = [this](const QString &name) { return named<PictureButton>(this, name); };
    overview_.Edit1 = edit("Edit1");
    overview_.TXTGJ1 = edit("TXTGJ1");
    overview_.BitBtn1 = button("BitBtn1");
    overview_.Button3 = button("Button3");
    overview_.BitBtn2 = button("BitBtn2");
    overview_.RzProgressBar1 = named<QProgressBar>(this, "RzProgressBar1");
    overview_.Edit2 = edit("Edit2");
    overview_.Edit3 = edit("Edit3");
    overview_.Edit4 = edit("Edit4");
    overview_.Edit6 = edit("Edit6");
    overview_.Edit7 = edit("Edit7");
    overview_.Edit5 = label("Edit5");
    overview_.Image1 = label("Image1");
    // Image2 to Image6 become engineLinks[0] to engineLinks[4].
    for (int i = 0; i < 5; ++i)
        overview_.engineLinks[i] = label(QStringLiteral("Image%1").arg(i + 2));
    overview_.TXTBDPH1 = edit("TXTBDPH1");
    overview_.TXTGGPH1 = edit("TXTGGPH1");
    // Five engines by kGridRows rows; gridBoxName turns each engine and row pair into the box's
    // object name.
    for (int engine = 0; engine < 5; ++engine)
        for (int row = 0; row < kGridRows; ++row)
            overview_.counts[engine][row] = edit(gridBoxName(engine, row));

    links_.Edit8 = edit("Edit8");
    links_.Button4 = button("Button4");
    links_.Button5 = button("Button5");
    links_.RzProgressBar2 = named<QProgressBar>(this, "RzProgressBar2");
    links_.StringGrid1 = named<QTableWidget>(this, "StringGrid1");
    // Label1 to Label10 fill labels[0] to labels[9].
    for (int i = 0; i < 10; ++i)
        links_.labels[i] = label(QStringLiteral("Label%1").arg(i + 1));

    // These show what remote pages say: as text, never as markup whose pictures Qt
    // would load from the local disk.
    overview_.Edit5->setTextFormat(Qt::PlainText);
    for (QLabel *summary : links_.labels)
        summary->setTextFormat(Qt::PlainText);
}

void TForm1::formCreate(const Options &options) {
    // 1 and 8: Client1 lives with the friend-link tab, made after this; linkLock
    // with the counters of each audit run, which its workers share.
    setWindowTitle(kApplicationTitle); // 2
    auto *pages = named<QTabWidget>(this, "RzPageControl1");
    pages->setTabText(0, QStringLiteral("收录查询")); // 3
    pages->setTabText(1, QStringLiteral("友情链接"));

    // The menu is made before TrayController, which takes it; N1 restores the window from the
    // tray, and N2 closes it, which ends the program through closed.
    popupMenu1_ = new QMenu(this); // 4: the tray icon, not shown yet
    popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *n1 = popupMenu1_->addAction(QStringLiteral("工具显窗"), this, &TForm1::N1Click);
    n1->setObjectName(QStringLiteral("N1"));
    QAction *n2 = popupMenu1_->addAction(QStringLiteral("退出工具"), this, &TForm1::N2Click);
    n2->setObjectName(QStringLiteral("N2"));
    tray_ = new TrayController(this, popupMenu1_, options.trayAvailable);

    pages->setCurrentIndex(0); // 5

    // showsPlaceholder later finds a box's placeholder by comparing its parent() with the box.
    placeholders_ = {new Placeholder(overview_.Edit1, kAddressHint), // 6
                     new Placeholder(overview_.TXTGJ1, kKeywordHint),
                     new Placeholder(links_.Edit8, kAddressHint)};
    // The hints go in before the saved inputs, so a saved value replaces the hint and a blank one
    // leaves it showing.
    for (Placeholder *placeholder : placeholders_)
        placeholder->put();

    restoreInput(overview_.Edit1, settings_keys::kAddress); // 7
    restoreInput(overview_.TXTGJ1, settings_keys::kKeyword);
    restoreInput(links_.Edit8, settings_keys::kAddress1);

    timer1_ = supervisingTimer(this, QStringLiteral("Timer1"));
    timer2_ = supervisingTimer(this, QStringLiteral("Timer2"));
    new EnterAsTab(this);
    // The panes are only made here; showEvent loads them.
    leftPane_ = new VendorPane(named<QTextBrowser>(this, "WebBrowser1"),
                               QStringLiteral("/ad/tool_Left.html"));
    bottomPane_ = new VendorPane(named<QTextBrowser>(this, "WebBrowser2"),
                                 QStringLiteral("/ad/tool_boot.html"));
}

void TForm1::restoreInput(QLineEdit *box, const QString &key) {
    const QString value = settings_.read(key);
    // A saved value that is empty or only whitespace is ignored, so the placeholder stays.
    if (!value.trimmed().isEmpty())
        box->setText(value);
}

bool TForm1::showsPlaceholder(const QLineEdit *box) const {
    // A box without a placeholder is never treated as showing one.
    for (const Placeholder *placeholder : placeholders_)
        if (placeholder->parent() == box)
            return placeholder->isShown();
    return false;
}

bool TForm1::saveSetting(const QString &key, const QString &value) {
    // On failure the user sees the settings file's own error text, and the caller must stop its
    // command when this returns false.
    if (settings_.write(key, value))
        return true;
    QMessageBox::critical(this, kApplicationTitle, settings_.writeError());
    return false;
}

void TForm1::showHistory() {
    // Index 1 is the friend-link tab; any other index uses the overview tab's address box.
    const bool audit = named<QTabWidget>(this, "RzPageControl1")->currentIndex() == 1;
    const QLineEdit *siteBox = audit ? links_.Edit8 : overview_.Edit1;
    // A box showing its hint gives an empty site rather than the hint text.
    const QString site = showsPlaceholder(siteBox) ? QString() : trimControls(siteBox->text());
    if (historyWindow_)
        historyWindow_->close(); // one at a time: the newest question wins
    historyWindow_ = new HistoryWindow(this, *history_, site,
                                       audit ? FigureId::AuditLinks : figureOf(CQ_BAIDU_SITE));
    historyWindow_->show();
}

HistoryWindow *TForm1::historyWindow() const {
    return historyWindow_;
}

void TForm1::N1Click() {
    tray_->restore();
}

void TForm1::N2Click() {
    close();
}

void TForm1::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return; // the platform re-exposing the window is not a new showing
    // Each showing the application asks for, not only the first, resizes and reloads both panes;
    // the pane's generation counter drops answers from an earlier load.
    leftPane_->pane()->resize(231, 264);
    bottomPane_->pane()->resize(777, 29);
    leftPane_->load();
    bottomPane_->load();
}

void TForm1::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Only a change into the minimised state reaches the tray; restoring or maximising does
    // nothing here.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        tray_->onMinimised();
}

void TForm1::closeEvent(QCloseEvent *event) {
    // The close is never refused, and closed ends the program through the queued quit connection
    // even while the window is hidden in the tray.
    tray_->removeIcon();
    event->accept();
    emit closed();
}

} // namespace tolvera
