// velkarn.ini: byte-exact values, other lines kept, the read cap, Windows files,
// and the error box when the file cannot be written.
#include "file_bytes.h"
#include "file_size_limit.h"
#include "hermetic_home.h"
#include "platform/charset.h"
#include "platform/profile_file.h"
#include "platform/settings_file.h"
#include "shell/tform1.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>

using tolvera::ProfileFile;
using tolvera::SettingsFile;
using tolvera::TForm1;

namespace {

using tolvera::test::bytesOf;
using tolvera::test::writeBytes;

// Closes the next modal box and keeps its text; nothing else may be open.
struct BoxCloser {
    // Text of the box that was closed; it stays empty if no box was seen.
    QString text;
    // Starts as NoIcon, so a test can tell whether a box was closed at all.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Queues the first poll on the event loop. It must be called before the call that opens the
    // modal box, because that call only returns once the box is closed, and the box's own event
    // loop is what runs the poll.
    void arm() {
        QTimer::singleShot(0, [this] { poll(); });
    }
    // Retries every 10 ms until the active modal widget is a QMessageBox; a null widget or a modal
    // widget of any other type just schedules another poll.
    void poll() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, [this] { poll(); });
            return;
        }
        text = box->text();
        icon = box->icon();
        // Accepting the box ends its modal loop, so the blocked call in the test returns.
        box->accept();
    }
};

using testsupport::FileSizeLimit;

} // namespace

class SettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // The folder lives as long as the test object and is shared by every test function; init()
    // removes the file, so each test starts without one.
    QString ini() const { return dir.path() + "/velkarn.ini"; }

private slots:
    void init() { QFile::remove(ini()); }

    // Each value must come back unchanged: blanks at either end, a value of only blanks, the "="
    // and ";" that a line parser could split on, characters outside GBK, and an empty value.
    void valuesComeBackByteExact_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("blanks around") << "  seo 优化  ";
        QTest::newRow("only blanks") << "   ";
        QTest::newRow("equals and semicolon") << "a=b;c";
        QTest::newRow("outside GBK") << "网站😀";
        QTest::newRow("empty") << "";
    }
    void valuesComeBackByteExact() {
        QFETCH(QString, value);
        const ProfileFile file(ini());
        QVERIFY(file.write("http", "gjz", value));
        QCOMPARE(file.read("http", "gjz"), value);
        // A fresh file gets one section header and one key line, both ending in CRLF, with the
        // value stored as encodeGbk gives it.
        QCOMPARE(bytesOf(ini()), "[http]\r\ngjz=" + tolvera::encodeGbk(value) + "\r\n");
    }

    // The file uses LF line ends and has an address key in another section. The writes must
    // replace [http]'s address in place, keeping the leading blank, and add address1 after the
    // section's last key and before the blank line. Every other byte stays the same.
    void writingOneKeyKeepsEveryOtherLine() {
        writeBytes(ini(), "; mine\n[other]\naddress=elsewhere\n[http]\naddress=a.com\n"
                          "gjz=  kw \n\n[last]\nx=1\n");
        const ProfileFile file(ini());
        QVERIFY(file.write("http", "address1", "b.com"));
        QVERIFY(file.write("http", "address", " c.com"));
        QCOMPARE(bytesOf(ini()), QByteArray("; mine\n[other]\naddress=elsewhere\n[http]\n"
                                            "address= c.com\ngjz=  kw \naddress1=b.com\n\n"
                                            "[last]\nx=1\n"));
        QCOMPARE(file.read("other", "address"), QString("elsewhere"));
    }

    // Cap worked through: 2046 a's followed by 中, a two-byte character, would fill bytes 2047 and
    // 2048, so both 中 and 文 are dropped. 2045 c's followed by 中 end exactly on byte 2047 and are
    // kept. 2045 b's followed by a four-byte character would run to byte 2049, so the character is
    // dropped.
    void aReadStopsAt2047BytesAndNeverInsideACharacter_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("read");
        const QString a2046(2046, 'a');
        QTest::newRow("ascii") << QString(3000, 'x') << QString(2047, 'x');
        QTest::newRow("exactly 2047") << QString(2047, 'y') << QString(2047, 'y');
        QTest::newRow("two-byte char across the cap") << a2046 + "中文" << a2046;
        QTest::newRow("four-byte char across the cap")
            << QString(2045, 'b') + "😀" << QString(2045, 'b');
        QTest::newRow("two-byte char ending on the cap")
            << QString(2045, 'c') + "中" << QString(2045, 'c') + "中";
    }
    void aReadStopsAt2047BytesAndNeverInsideACharacter() {
        QFETCH(QString, value);
        QFETCH(QString, read);
        const ProfileFile file(ini());
        QVERIFY(file.write("http", "address", value));
        QCOMPARE(file.read("http", "address"), read);
    }

    // Reads must never create the file; this covers a missing file, a missing section, a missing
    // key, and a SettingsFile whose folder does not exist.
    void missingFileSectionOrKeyReadsEmptyAndCreatesNothing() {
        const ProfileFile file(ini());
        QCOMPARE(file.read("http", "address"), QString());
        QVERIFY(!QFile::exists(ini()));
        writeBytes(ini(), "[other]\r\naddress=x\r\n");
        QCOMPARE(file.read("http", "address"), QString());
        writeBytes(ini(), "[http]\r\ngjz=x\r\n");
        QCOMPARE(file.read("http", "address"), QString());
        QCOMPARE(SettingsFile(dir.path() + "/nowhere").read("address"), QString());
        QVERIFY(!QFileInfo::exists(dir.path() + "/nowhere"));
    }

    void readsAFileAWindowsProgramWrote() {
        // GBK bytes of "www.中文.com" and "关键词", CRLF, names in other cases.
        writeBytes(ini(), "[Options]\r\nlast=1\r\n[HTTP]\r\nAddress=www.\xd6\xd0\xce\xc4.com\r\n"
                          "gjz= \xb9\xd8\xbc\xfc\xb4\xca \r\n");
        // SettingsFile's lowercase names must find [HTTP] and Address regardless of case, and the
        // blanks around gjz's value are kept.
        const SettingsFile settings(dir.path());
        QCOMPARE(settings.read("address"), QString("www.中文.com"));
        QCOMPARE(settings.read("gjz"), QString(" 关键词 "));
        // The new key goes after the last line of [HTTP] and ends in CRLF like the rest of the
        // file; every existing byte is left as it was.
        QVERIFY(settings.write("address1", "\xe7\xbd\x91"));
        QCOMPARE(bytesOf(ini()), QByteArray("[Options]\r\nlast=1\r\n[HTTP]\r\nAddress=www."
                                            "\xd6\xd0\xce\xc4.com\r\ngjz= \xb9\xd8\xbc\xfc\xb4\xca "
                                            "\r\naddress1=\xcd\xf8\r\n"));
    }

    void aLineBreakInAValueCannotForgeAnotherKey() {
        const ProfileFile file(ini());
        QVERIFY(file.write("http", "gjz", "a\r\naddress=evil"));
        // The line break in the value must not make address readable as a key of its own.
        QCOMPARE(file.read("http", "address"), QString());
    }

    // "]" is also the second byte of some GBK characters (乚 is 81 5D).
    void aSectionNameWithABracketByteInsideACharacter() {
        const ProfileFile file(ini());
        QVERIFY(file.write("乚站", "k", "v1"));
        // The second write must replace the first value rather than add a second section, so the
        // section header has to be found despite the bracket byte inside it.
        QVERIFY(file.write("乚站", "k", "v2"));
        QCOMPARE(file.read("乚站", "k"), QString("v2"));
        QCOMPARE(bytesOf(ini()), tolvera::encodeGbk("[乚站]\r\nk=v2\r\n"));
    }

    // Neither fresh nor Documents exists yet; the first write must create both.
    void theDocumentsFolderIsCreatedOnTheFirstWrite() {
        const QString folder = dir.path() + "/fresh/Documents";
        const SettingsFile settings(folder);
        QVERIFY(settings.write("address", "a.com"));
        QCOMPARE(settings.read("address"), QString("a.com"));
        // Without a folder, the file lives in the home folder's Documents.
        QCOMPARE(SettingsFile().path(), QDir::homePath() + "/Documents/velkarn.ini");
    }

    void anUnwritableFileShowsTheErrorAndChangesNothing() {
        const QString folder = dir.path() + "/blocked";
        // A directory at the file's path makes the write fail.
        QDir().mkpath(folder + "/velkarn.ini"); // a folder where the file should be
        TForm1 form({false, folder});
        BoxCloser closer;
        // Armed before saveSetting, because saveSetting blocks until the box is closed.
        closer.arm();
        QVERIFY(!form.saveSetting("address", "a.com"));
        QCOMPARE(closer.text, "Unable to write to " + folder + "/velkarn.ini");
        QCOMPARE(closer.icon, QMessageBox::Critical);
        QVERIFY(QFileInfo(folder + "/velkarn.ini").isDir());
        // The failed write must leave nothing else in the folder.
        QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{"velkarn.ini"});
    }

    // The new file is written beside the old one and renamed over it only when
    // whole: a write that fails halfway leaves every key and section as it was.
    void aFullDiskShowsTheErrorAndLosesNoKey() {
        const QByteArray before = "; kept\r\n[other]\r\nk=v\r\n[http]\r\naddress=a.com\r\n"
                                  "gjz=seo\r\naddress1=b.com\r\n";
        writeBytes(ini(), before);
        TForm1 form({false, dir.path()});
        BoxCloser closer;
        closer.arm();
        {
            // The size limit, half the old file's size, lets the new file be only partly written;
            // it ends with its scope, so the later write has room again.
            const FileSizeLimit diskFull(before.size() / 2);
            QVERIFY(!form.saveSetting("address", QString(200, QChar(u'站'))));
        }
        QCOMPARE(closer.text, "Unable to write to " + ini());
        QCOMPARE(bytesOf(ini()), before);
        // No unfinished file left beside it; the lock file stays, as after every write.
        QCOMPARE(QDir(dir.path()).entryList({"velkarn.ini*"}, QDir::Files | QDir::Hidden),
                 (QStringList{"velkarn.ini", "velkarn.ini.lock"}));
        QVERIFY(form.saveSetting("address", "c.com")); // room again: the write goes through
        // The keys that were not written survive both the failed write and the successful one.
        QCOMPARE(SettingsFile(dir.path()).read("gjz"), QString("seo"));
        QCOMPARE(SettingsFile(dir.path()).read("address"), QString("c.com"));
    }

    void theWindowRestoresItsInputsAtStart() {
        writeBytes(ini(), "[http]\r\naddress=   \r\ngjz=  seo  \r\naddress1= b.com\r\n");
        TForm1 form({false, dir.path()});
        // A stored address of only blanks counts as unset, so the placeholder shows; gjz and
        // address1 keep their blanks.
        QCOMPARE(form.overview().Edit1->text(), QString("请输入要查询的网址"));
        QCOMPARE(form.overview().TXTGJ1->text(), QString("  seo  "));
        QCOMPARE(form.links().Edit8->text(), QString(" b.com"));
    }

    void aFreshStartShowsPlaceholdersAndWritesNothing() {
        TForm1 form({false, dir.path()});
        QCOMPARE(form.overview().Edit1->text(), QString("请输入要查询的网址"));
        QCOMPARE(form.overview().TXTGJ1->text(), QString("请输入关键字"));
        QCOMPARE(form.links().Edit8->text(), QString("请输入要查询的网址"));
        // Building the window and showing the placeholders must not create the file; only the
        // first save does.
        QVERIFY(!QFile::exists(ini()));
        QVERIFY(form.saveSetting("gjz", " kw "));
        QCOMPARE(SettingsFile(dir.path()).read("gjz"), QString(" kw "));
    }
};

TOLVERA_GUI_TEST_MAIN(SettingsTest)
#include "settings_test.moc"
