// The two vendor panes: bundled pages by default, the simulated web when pointed
// at it, and silence when it is down.
#include "fake_web.h"
#include "fifo_tripwire.h"
#include "gui_helpers.h"
#include "hermetic_home.h"
#include "platform/charset.h"
#include "queries/endpoints.h"
#include "refusing_port.h"
#include "shell/tform1.h"
#include "shell/vendor_panes.h"
#include "simulated_web.h"
#include "vendor_pages.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>
#include <atomic>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using tolvera::TForm1;

namespace {

// Counts the loads of both panes that ended, and how many brought a page.
struct Settled {
    // Counts every settled signal from either pane, whether or not a page came with it.
    int ended = 0;
    // Counts only the settled signals with ok true; adding the bool adds 0 or 1.
    int loaded = 0;
    // Connects to both panes, with each pane as the context object, so the connection ends when
    // that pane is destroyed.
    void watch(TForm1 &form) {
        for (tolvera::VendorPane *pane : {&form.leftPane(), &form.bottomPane()})
            QObject::connect(pane, &tolvera::VendorPane::settled, pane, [this](bool ok) {
                ++ended;
                loaded += ok;
            });
    }
};

// Shows a window and waits until both panes have ended their first load.
struct ShownForm {
    // Connects the counters before show so the first loads cannot be missed, then waits up to 5 s
    // for both panes to settle once.
    explicit ShownForm(const QString &documents)
        : form({false, documents}) {
        settled.watch(form);
        form.show();
        QTRY_COMPARE_WITH_TIMEOUT(settled.ended, 2, 5000);
    }
    TForm1 form;
    Settled settled;
};

// Returns the named pane's plain text, with the page's markup dropped.
QString paneText(TForm1 &form, const char *name) {
    return form.findChild<QTextBrowser *>(name)->toPlainText();
}

} // namespace

// Each test points EP_VENDOR_AD where it needs. cleanup puts the default back, so the next test
// starts from the bundled pages. Every form receives the same temporary documents directory.
class PanesTest : public QObject {
    Q_OBJECT

    QTemporaryDir documents;

private slots:
    void cleanup() {
        tolvera::setEndpoint(tolvera::EP_VENDOR_AD,
                             tolvera::defaultEndpoint(tolvera::EP_VENDOR_AD));
    }

    void theBundledPagesShowWithoutAnyNetwork() {
        // The default endpoint is qrc:, the bundled resources, so both panes load with no server
        // running.
        QCOMPARE(tolvera::endpoint(tolvera::EP_VENDOR_AD), QString("qrc:"));
        ShownForm shown(documents.path());
        TForm1 &form = shown.form;
        const Settled &settled = shown.settled;
        QCOMPARE(settled.loaded, 2);
        QVERIFY(paneText(form, "WebBrowser1").contains("使用小贴士"));
        QVERIFY(paneText(form, "WebBrowser2").contains("提示"));
        // The bottom pane keeps a fixed size of 777 by 29.
        QCOMPARE(form.findChild<QWidget *>("WebBrowser2")->size(), QSize(777, 29));
    }

    void everyShowingLoadsBothPagesFromTheVendor() {
        // No setEndpoint call is made here, yet the pane texts below come from the vendor server,
        // so creating the SimulatedWeb routes EP_VENDOR_AD to it.
        fakeweb::SimulatedWeb web;
        fakeweb::FakeWeb &vendor = web.server(tolvera::EP_VENDOR_AD);
        ShownForm shown(documents.path());
        TForm1 &form = shown.form;
        const Settled &settled = shown.settled;
        QCOMPARE(settled.loaded, 2);
        QCOMPARE(paneText(form, "WebBrowser1"), QString("站长工具推荐：网站优化服务"));
        QCOMPARE(paneText(form, "WebBrowser2"), QString("新版本 V2.03 已发布"));

        // Hiding and showing again reloads both panes: ended reaches 4, and each vendor path is
        // requested twice.
        form.hide();
        form.show();
        QTRY_COMPARE(settled.ended, 4);
        // A multiset keeps repeated targets, so count gives the number of requests per path.
        std::multiset<std::string> paths;
        for (const auto &request : vendor.requests())
            paths.insert(request.target);
        QCOMPARE(paths.count(fakeweb::kVendorLeftPath), 2u);
        QCOMPARE(paths.count(fakeweb::kVendorBootPath), 2u);
    }

    void anUnreachableVendorLeavesThePanesEmptyAndSilent() {
        const testsupport::RefusingPort down;
        // A port of 0 would mean no port was obtained to point the vendor at.
        QVERIFY(down.port() > 0);
        tolvera::setEndpoint(tolvera::EP_VENDOR_AD,
                             QString("http://127.0.0.1:%1").arg(down.port()));
        ShownForm shown(documents.path());
        TForm1 &form = shown.form;
        const Settled &settled = shown.settled;
        // With ended at 2 and loaded at 0, both loads ended without a page, and no modal dialog
        // reports it.
        QCOMPARE(settled.loaded, 0);
        QCOMPARE(paneText(form, "WebBrowser1"), QString());
        QCOMPARE(paneText(form, "WebBrowser2"), QString());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void anErrorPageIsNotShown() {
        fakeweb::FakeWeb vendor;
        // Only the left path is routed, and it answers 404. Its body is HTML but must not be
        // shown.
        vendor.route(fakeweb::kVendorLeftPath, fakeweb::Reply{404, "<p>no such page</p>"});
        tolvera::setEndpoint(tolvera::EP_VENDOR_AD, QString::fromStdString(vendor.base()));
        ShownForm shown(documents.path());
        TForm1 &form = shown.form;
        const Settled &settled = shown.settled;
        // Neither load counts as a page: the left one got a 404, and the bottom path has no route
        // on this server.
        QCOMPARE(settled.loaded, 0);
        QCOMPARE(paneText(form, "WebBrowser1"), QString());
    }

    void theWindowDoesNotWaitForASlowVendor() {
        fakeweb::FakeWeb vendor;
        // Both pages take 3 s, while the form must show, send both requests and be destroyed
        // within 2 s.
        fakeweb::Reply slow{200, "<p>late</p>"};
        slow.latency = std::chrono::milliseconds(3000);
        vendor.route(fakeweb::kVendorLeftPath, slow);
        vendor.route(fakeweb::kVendorBootPath, slow);
        tolvera::setEndpoint(tolvera::EP_VENDOR_AD, QString::fromStdString(vendor.base()));
        QElapsedTimer clock;
        clock.start();
        {
            TForm1 form({false, documents.path()});
            form.show();
            // Waiting for both requests proves that the loads had started before the form is
            // destroyed.
            QTRY_COMPARE(vendor.requests().size(), 2u);
        } // gone before the pages arrive: their late delivery is dropped
        QVERIFY(clock.elapsed() < 2000);
    }

    // The program's one charset decision, with the page's letters kept.
    void pagesDecodeByTheirDeclaredCharset_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("text");
        const QByteArray gbk = tolvera::encodeGbk("站长");
        const QByteArray meta = "<META content=\"text/html; charset=GB2312\">";
        // The header's GBK charset decodes the encoded bytes.
        QTest::newRow("header") << "<B>" + gbk << QByteArray("text/html; charset=GBK")
                                << QString("<B>站长");
        // The header names no charset, so the meta tag's GB2312 decodes the GBK bytes. The tag
        // itself stays in the text.
        QTest::newRow("meta") << meta + gbk << QByteArray("text/html")
                              << QString::fromLatin1(meta) + "站长";
        // The header's charset wins over a meta tag, so these bytes read as UTF-8 even though the
        // tag says gbk.
        QTest::newRow("header before meta")
            << QByteArray("<meta charset=gbk>\xe7\xab\x99")
            << QByteArray("text/html; charset=utf-8") << "<meta charset=gbk>站";
        // With no charset in either place, the page falls back to UTF-8.
        QTest::newRow("none: utf-8") << QByteArray("\xe7\xab\x99") << QByteArray() << "站";
    }
    void pagesDecodeByTheirDeclaredCharset() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, text);
        // decodeVendorPage returns an optional, and nullopt means the page is refused.
        QCOMPARE(tolvera::decodeVendorPage(body, contentType), std::optional<QString>(text));
    }

    void aPageInAnUnknownCharsetIsNotShown() {
        // An unknown charset name yields nullopt. The left load then ends without a page, so
        // loaded is 1 for the bottom pane alone and the left pane stays blank.
        QCOMPARE(tolvera::decodeVendorPage("x", "text/html; charset=x-nonsense"), std::nullopt);
        fakeweb::SimulatedWeb web;
        web.server(tolvera::EP_VENDOR_AD)
            .route(fakeweb::kVendorLeftPath,
                   fakeweb::Reply{200, "<p>x</p>", "text/html; charset=x-nonsense"});
        ShownForm shown(documents.path());
        QCOMPARE(shown.settled.loaded, 1);
        QCOMPARE(paneText(shown.form, "WebBrowser1"), QString());
    }

    // A page cannot make a pane read a local file: not as a picture, by address or by
    // plain path, not as a style. A FIFO among the pictures shows a read for certain.
    void aPaneLoadsNothingThePageNames() {
        QTemporaryDir dir;
        const QString picture = dir.filePath("local.png");
        QImage(4, 4, QImage::Format_RGB32).save(picture);
        const QString sheet = dir.filePath("local.css");
        QFile css(sheet);
        QVERIFY(css.open(QIODevice::WriteOnly));
        css.write("p { color: red }");
        css.close();
        // A FIFO named as a picture: any attempt to read it is counted in reads, which must stay
        // 0.
        const testsupport::FifoTripwire fifo(dir.path(), "never.png");
        QVERIFY(fifo.made());
        const QUrl pictureUrl = QUrl::fromLocalFile(picture);
        const QUrl sheetUrl = QUrl::fromLocalFile(sheet);
        fakeweb::SimulatedWeb web;
        // The left page names the stylesheet by file URL, the picture both by file URL and by
        // plain path, and the FIFO by path.
        web.server(tolvera::EP_VENDOR_AD)
            .route(fakeweb::kVendorLeftPath,
                   fakeweb::Reply{200,
                                  "<html><head><link rel=stylesheet href=\"" +
                                      sheetUrl.toString().toStdString() +
                                      "\"></head><p>text<img src=\"" +
                                      pictureUrl.toString().toStdString() + "\"><img src=\"" +
                                      picture.toStdString() + "\"><img src=\"" +
                                      fifo.path().toStdString() + "\"></p>",
                                  "text/html; charset=utf-8"});
        ShownForm shown(documents.path());
        auto *pane = shown.form.findChild<QTextBrowser *>("WebBrowser1");
        QVERIFY(pane->toPlainText().startsWith("text"));
        pane->grab(); // lays the page out, as showing it does
        QTextDocument *page = pane->document();
        // Neither form of the picture's name resolves to the 4 by 4 image saved on disk.
        for (const QUrl &name : {pictureUrl, QUrl(picture)})
            QVERIFY(page->resource(QTextDocument::ImageResource, name).value<QImage>().size() !=
                    QSize(4, 4));
        // The stylesheet resource is not loaded at all, so the QVariant is invalid.
        QVERIFY(!page->resource(QTextDocument::StyleSheetResource, sheetUrl).isValid());
        QCOMPARE(fifo.reads(), 0);
    }

    // A clicked link reaches the browser only as a web address, resolved on the page's.
    void aClickedLinkGoesThroughTheOpener() {
        tolvera::test::UrlCatcher catcher;
        fakeweb::SimulatedWeb web;
        ShownForm shown(documents.path());
        auto *pane = shown.form.findChild<QTextBrowser *>("WebBrowser1");
        // Four clicks are emitted directly. The file: and javascript: links must be dropped, the
        // relative link is resolved against the vendor endpoint, and the https link passes
        // unchanged.
        for (const char *link : {"file:///etc/passwd", "javascript:alert(1)", "/more?x=1",
                                 "https://example.localhost/a"})
            emit pane->anchorClicked(QUrl(QString::fromLatin1(link)));
        const QString vendor = tolvera::endpoint(tolvera::EP_VENDOR_AD);
        // Exactly two addresses reach the opener, in click order.
        QCOMPARE(catcher.opened,
                 QList<QUrl>({QUrl(vendor + "/more?x=1"), QUrl("https://example.localhost/a")}));
        // The pane does not navigate itself: it still shows the first vendor page.
        QCOMPARE(paneText(shown.form, "WebBrowser1"), QString("站长工具推荐：网站优化服务"));
    }
};

TOLVERA_GUI_TEST_MAIN(PanesTest)
#include "panes_test.moc"
