#include "shell/resources.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>

using namespace kr471;

class TestResources : public QObject {
    Q_OBJECT
private slots:
    void imagesAreReadOnceWhenFirstDrawn();
    void lazyIconsDrawAsIconsFromTheFile_data();
    void lazyIconsDrawAsIconsFromTheFile();
    void bitmapsHoldTheirDrawings_data();
    void bitmapsHoldTheirDrawings();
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
    QTRY_COMPARE(IconImagesRead(), before + 5);
    QVERIFY(!ApplicationIcon().pixmap(64, 64).isNull());
    QVERIFY(!ApplicationIcon().pixmap(32, 32).isNull());
    QCOMPARE(IconImagesRead(), before + 6);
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
    const QImage expected = QImage(drawing).convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!expected.isNull(), qPrintable(drawing));
    const QImage read = QImage(bitmap).convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!read.isNull(), qPrintable(bitmap));
    QVERIFY(read.hasAlphaChannel());
    QCOMPARE(read, expected);
}

void TestResources::unknownKeyIsNull() {
    QVERIFY(ToolbarIcon(QStringLiteral("nothing")).isNull());
    QVERIFY(!ToolbarIcon(QStringLiteral("print")).isNull());
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
