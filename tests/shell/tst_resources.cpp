/*
 * Checks the program's icon images in three ways: when they are read, whether the lazy icons draw
 * like plain QIcons made from the same resource, and whether the carried bitmaps match their PNG
 * drawings. The data-driven tests take rows from the slot of the same name ending in _data. A last
 * group patches the bytes of one carried bitmap and hands them to the decoder directly. The count
 * of images read outlives a single test, so the order of the slots matters.
 */
#include "shell/resources.h"

#include "shell/carried_bitmap.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>
#include <QtEndian>

using namespace kr471;

class TestResources : public QObject {
    Q_OBJECT
private slots:
    // Stays the first slot: Qt Test runs slots in declaration order, and an image drawn by an
    // earlier test would already be read and no longer raise the count.
    void imagesAreReadOnceWhenFirstDrawn();
    void lazyIconsDrawAsIconsFromTheFile_data();
    void lazyIconsDrawAsIconsFromTheFile();
    void bitmapsHoldTheirDrawings_data();
    void bitmapsHoldTheirDrawings();
    void carriedBitmapReaderTakesOnlyItsOwnKind_data();
    void carriedBitmapReaderTakesOnlyItsOwnKind();
    void unknownKeyIsNull();
};

void TestResources::imagesAreReadOnceWhenFirstDrawn() {
    const int before = IconImagesRead();
    // A toolbar built with its icons, and the application icon asked for twice, as at start.
    QMainWindow window;
    QApplication::setWindowIcon(ApplicationIcon());
    window.setWindowIcon(ApplicationIcon());
    QToolBar* bar = window.addToolBar(QStringLiteral("bar"));
    bar->setIconSize(QSize(24, 24));
    for (const char* key : {"new", "open", "save", "print", "help"}) {
        QAction* action = bar->addAction(ToolbarIcon(QLatin1String(key)), QLatin1String(key));
        action->setEnabled(QByteArray(key) != "save");
    }
    QCOMPARE(IconImagesRead(), before);

    // Drawn: each image once, however many copies of its icon exist and are drawn.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Painting may follow the expose event, hence the retry. Five is one read for each toolbar
    // key, the disabled "save" included; the application icon, though set on the window, is not
    // among them and makes the sixth below.
    QTRY_COMPARE(IconImagesRead(), before + 5);
    QVERIFY(!ApplicationIcon().pixmap(64, 64).isNull());
    QVERIFY(!ApplicationIcon().pixmap(32, 32).isNull());
    QCOMPARE(IconImagesRead(), before + 6);
    // A newly made icon at a size not yet asked for: the image read earlier serves it, so the
    // count stays.
    QVERIFY(!ToolbarIcon(QStringLiteral("new")).pixmap(48, 48).isNull());
    QCOMPARE(IconImagesRead(), before + 6);
}

void TestResources::lazyIconsDrawAsIconsFromTheFile_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("size");
    const struct {
        const char* name;
        QIcon::Mode mode;
    } modes[] = {{"normal", QIcon::Normal},
                 {"disabled", QIcon::Disabled},
                 {"active", QIcon::Active},
                 {"selected", QIcon::Selected}};
    // The empty key stands for the application icon. Six keys, four modes and three sizes give 72
    // rows, such as "application disabled 24".
    for (const char* key : {"new", "open", "save", "print", "help", ""})
        for (const auto& m : modes)
            for (int size : {16, 24, 64})
                QTest::addRow("%s %s %d", *key ? key : "application", m.name, size)
                    << QString::fromLatin1(key) << int(m.mode) << size;
}

void TestResources::lazyIconsDrawAsIconsFromTheFile() {
    QFETCH(QString, key);
    QFETCH(int, mode);
    QFETCH(int, size);
    const QIcon lazy = key.isEmpty() ? ApplicationIcon() : ToolbarIcon(key);
    const QImage drawn = lazy.pixmap(QSize(size, size), QIcon::Mode(mode)).toImage();
    const QIcon plain(key.isEmpty() ? QStringLiteral(":/kr471/kr471.bmp")
                                    : QStringLiteral(":/kr471/icons/%1.bmp").arg(key));
    QVERIFY(!plain.isNull());
    const QImage expected = plain.pixmap(QSize(size, size), QIcon::Mode(mode)).toImage();
    // Without this check, two failed loads would compare equal as null images.
    QVERIFY(!expected.isNull());
    QCOMPARE(drawn, expected);
    QCOMPARE(lazy.actualSize(QSize(size, size)), plain.actualSize(QSize(size, size)));
    QCOMPARE(lazy.availableSizes(), plain.availableSizes());
}

// The program carries its images as uncompressed bitmaps, which are read without inflating; the
// drawings are kept as PNG files, and a drawing changed without its bitmap fails here.
void TestResources::bitmapsHoldTheirDrawings_data() {
    QTest::addColumn<QString>("bitmap");
    QTest::addColumn<QString>("drawing");
    const QString source = QStringLiteral(KR471_SOURCE_DIR "/resources/");
    QTest::addRow("application") << QStringLiteral(":/kr471/kr471.bmp")
                                 << source + QStringLiteral("kr471.png");
    for (const char* key : {"new", "open", "save", "print", "help"})
        QTest::addRow("%s", key) << QStringLiteral(":/kr471/icons/%1.bmp").arg(key)
                                 << source + QStringLiteral("icons/%1.png").arg(key);
}

void TestResources::bitmapsHoldTheirDrawings() {
    QFETCH(QString, bitmap);
    QFETCH(QString, drawing);
    // Both sides are brought to one format, because QCOMPARE on images also compares the format. A
    // file that failed to load stays null through the conversion, so the check after it still
    // catches it.
    const QImage expected = QImage(drawing).convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!expected.isNull(), qPrintable(drawing));
    const QImage read = QImage(bitmap).convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!read.isNull(), qPrintable(bitmap));
    QVERIFY(read.hasAlphaChannel());
    QCOMPARE(read, expected);
    // The program's own reader gives what Qt's reader gives.
    QCOMPARE(CarriedBitmap(bitmap), expected);
}

// Fields of a carried bitmap changed one at a time: a bitmap of another kind, or a damaged one,
// is refused (and left to Qt's reader), never read past its end; rows stored from the top down
// (a negative height) are read in their order.
void TestResources::carriedBitmapReaderTakesOnlyItsOwnKind_data() {
    // The row writes "value" at byte offset "at", "bytes" wide (0 changes nothing), then drops
    // "cut" bytes from the end; "read" tells whether the decoder must accept the result.
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("read");
    QTest::newRow("as carried") << 0 << 0 << qint64(0) << 0 << true;
    QTest::newRow("top-down rows") << 22 << 4 << qint64(-48) << 0 << true;
    QTest::newRow("one byte of pixels missing") << 0 << 0 << qint64(0) << 1 << false;
    // Leaves 60 bytes, which end inside the channel masks: red starts at 54 and alpha at 66.
    QTest::newRow("header cut short") << 0 << 0 << qint64(0) << 9354 - 60 << false;
    QTest::newRow("not a bitmap") << 0 << 2 << qint64(0x4d42 + 1) << 0 << false;
    QTest::newRow("24 bits") << 28 << 2 << qint64(24) << 0 << false;
    QTest::newRow("no channel masks") << 30 << 4 << qint64(0) << 0 << false;
    QTest::newRow("red and blue swapped") << 54 << 4 << qint64(0x000000ff) << 0 << false;
    QTest::newRow("no alpha mask") << 66 << 4 << qint64(0) << 0 << false;
    QTest::newRow("an older header") << 14 << 4 << qint64(40) << 0 << false;
    QTest::newRow("no width") << 18 << 4 << qint64(0) << 0 << false;
    QTest::newRow("no height") << 22 << 4 << qint64(0) << 0 << false;
    QTest::newRow("taller than its pixels") << 22 << 4 << qint64(49) << 0 << false;
    // At four bytes a pixel, a row would need 0x1fffffffc bytes, which wraps to 0xfffffffc in 32
    // bits, so the size check needs wider arithmetic.
    QTest::newRow("a huge width") << 18 << 4 << qint64(0x7fffffff) << 0 << false;
    QTest::newRow("pixels past the end") << 10 << 4 << qint64(9354 - 100) << 0 << false;
    // Enough bytes follow offset 20 for all the pixels, so a check against the file's end alone
    // would accept this.
    QTest::newRow("pixels inside the header") << 10 << 4 << qint64(20) << 0 << false;
}

void TestResources::carriedBitmapReaderTakesOnlyItsOwnKind() {
    QFETCH(int, at);
    QFETCH(int, bytes);
    QFETCH(qint64, value);
    QFETCH(int, cut);
    QFETCH(bool, read);
    QFile file(QStringLiteral(":/kr471/icons/new.bmp"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray data = file.readAll();
    // The cuts and offsets in the rows are worked out from this size; a bitmap of another size
    // needs new rows.
    QCOMPARE(data.size(), 9354);
    const QImage carried = QImage(file.fileName()).convertToFormat(QImage::Format_ARGB32);
    QImage expected = carried;
    if (at == 22 && value < 0) {
        // The same rows in the file, now meaning top first: the image comes out upside down.
        expected = carried.mirrored();
    }
    auto* field = reinterpret_cast<uchar*>(data.data()) + at;
    // Bitmap fields are little-endian on every host. The cast keeps the two's complement bits: -48
    // is stored as 0xffffffd0.
    if (bytes == 2)
        qToLittleEndian<quint16>(quint16(value), field);
    else if (bytes == 4)
        qToLittleEndian<quint32>(quint32(value), field);
    data.chop(cut);
    const QImage image =
        DecodeCarriedBitmap(reinterpret_cast<const uchar*>(data.constData()), data.size());
    if (read)
        QCOMPARE(image, expected);
    else
        QVERIFY(image.isNull());
}

void TestResources::unknownKeyIsNull() {
    QVERIFY(ToolbarIcon(QStringLiteral("nothing")).isNull());
    // A known key must still give an icon, or a lookup that returns null for everything would
    // pass.
    QVERIFY(!ToolbarIcon(QStringLiteral("print")).isNull());
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
