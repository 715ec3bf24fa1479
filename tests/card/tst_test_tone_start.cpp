/*
 * Checks which bytes PrepareProgramFolder leaves in SIN1KHZ.MP2 when IsCardMp2 judges the tone
 * already there. Every row gets its own data directory from init, so no row sees another's folder.
 */
#include "card/card_mp2.h"
#include "helpers/file_bytes.h"
#include "platform/program_folder.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kr471;
using kr471::test::ReadBytes;
using kr471::test::WriteBytes;

// At start the program folder gets the shipped test tone when its own is missing or is one the
// unit cannot play; a playable tone of the user's stays.
class TestTestToneStart : public QObject {
    Q_OBJECT
private slots:
    void init() {
        home_ = std::make_unique<QTemporaryDir>(); // each case starts without a program folder
        QVERIFY(home_->isValid());
        // Leads the standard data location into the temporary directory. With no organization name
        // the program folder is directly below it, as /kr471.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_->path()));
        QCoreApplication::setApplicationName(QStringLiteral("kr471"));
        QCoreApplication::setOrganizationName(QString());
    }

    void toneInTheFolder_data() {
        // The length is given because 4 header bytes and 9 of text make 13. The two headers differ
        // only in the third byte, 0x44 against 0x40, and that decides which tone is kept.
        const QByteArray mono48k("\xFF\xFD\x44\xC4 old tone", 13);
        const QByteArray own("\xFF\xFD\x40\xC4 own tone", 13);
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("shippedAfter");
        QTest::newRow("missing") << false << QByteArray() << true;
        QTest::newRow("48 kHz tone of an older version") << true << mono48k << true;
        QTest::newRow("too short to be a frame") << true << QByteArray("ab") << true;
        QTest::newRow("playable tone of the user's") << true << own << false;
    }
    void toneInTheFolder() {
        QFETCH(bool, present);
        QFETCH(QByteArray, before);
        QFETCH(bool, shippedAfter);
        const QString shipped = ShippedTestTonePath();
        QVERIFY2(!shipped.isEmpty(), "no shipped test tone found");
        const QString folder = home_->path() + QStringLiteral("/kr471");
        // When no tone is present the folder is missing too, so PrepareProgramFolder has to create
        // both.
        if (present) {
            QDir().mkpath(folder);
            WriteBytes(folder + "/SIN1KHZ.MP2", before);
        }
        QCOMPARE(PrepareProgramFolder(&IsCardMp2), folder);
        QCOMPARE(ReadBytes(folder + "/SIN1KHZ.MP2"), shippedAfter ? ReadBytes(shipped) : before);
    }

private:
    std::unique_ptr<QTemporaryDir> home_;
};

QTEST_GUILESS_MAIN(TestTestToneStart)
#include "tst_test_tone_start.moc"
