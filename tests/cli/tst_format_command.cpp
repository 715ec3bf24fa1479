/*
 * Runs kr471ctl format against FAT images mounted through FUSE and checks what it prints, its exit
 * code and what is left on the card. Tests that reach a card put known files on it, run the
 * command through Ctl, then read the card through its mount point or its image file directly.
 * BlankCardFile and Stages build the expected setting file and progress lines. Expected codes are
 * 0 for a formatted card, 5 for a question not confirmed, 6 for a card refused with nothing
 * erased, 3 for a failure after the erase and 64 for wrong use.
 */
#include "card/card_sounds.h"
#include "card/test_card.h"
#include "data/document.h"
#include "data/setting_writer.h"
#include "helpers/file_bytes.h"
#include "helpers/run_ctl.h"
#include "platform/fat_boot_sector.h"
#include "platform/mount_table.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace kr471;
using namespace kr471::test;

namespace {

// kr471ctl with its per-user data folder at dataHome and input on its standard input.
CtlRun Ctl(const QStringList& args, const QString& dataHome, const QByteArray& input) {
    return RunCtl(args, dataHome, 120000, input);
}

// The card file of a blank card of slotCount slots that names the test tone.
QByteArray BlankCardFile(const QString& programFolder, int slotCount) {
    Document blank(programFolder);
    blank.SetSurveillanceOn(true);
    // d is a reference into blank, so the assignment below resets that document's setting to its
    // defaults, and the later lines fill it in place for WriteCardRecords.
    SettingData& d = blank.CurrentSetting;
    d = SettingData();
    d.Card.Attribute = slotCount == 512 ? CardAttr512Slots : 0;
    d.Card.SettingFileName = QStringLiteral("KR471.CSV");
    for (int p = 0; p < ProgramCount; ++p) {
        // Names count from 1 with three digits: p = 0 gives P001, p = 9 gives P010.
        d.Programs[std::size_t(p)].Name = QStringLiteral("P%1").arg(p + 1, 3, 10, QChar('0'));
        d.Programs[std::size_t(p)].Option = 0x2F01;
    }
    return WriteCardRecords(blank);
}

// The progress lines expected of one run. A failed run goes from the first stage straight to the
// error line, and callers append the indented reason themselves.
QString Stages(const QString& card, bool done) {
    return " Format FAT16 file system " + card + "\n" +
           (done ? QStringLiteral(" FAT16 format complete\n KR-471 file setting\n"
                                  " KR-471 format complete\n")
                 : QStringLiteral(" KR-471 format error\n"));
}

} // namespace

// kr471ctl format on FAT images mounted through FUSE.
class TestFormatCommand : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(tmp_.isValid()); }
    void MakesABlankCard_data();
    void MakesABlankCard();
    void LeavesTheCardAsItWas_data();
    void LeavesTheCardAsItWas();
    void WrongUseIsSaid_data();
    void WrongUseIsSaid();
    void ACardOverAnotherIsRefused();
    void AFailureAfterTheEraseSaysTheCardMayBeErased();

private:
    QString Xdg() const { return tmp_.filePath(QStringLiteral("xdg")); }
    QTemporaryDir tmp_;
};

void TestFormatCommand::MakesABlankCard_data() {
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("asked"); // how the question and its answer are printed
    QTest::addColumn<int>("slotCount");
    QTest::newRow("--yes") << QStringList{"--yes"} << QByteArray() << "\n  answered: OK\n" << 128;
    QTest::newRow("--yes --slots 512")
        << QStringList{"--slots", "512", "--yes"} << QByteArray() << "\n  answered: OK\n"
        << 512;
    QTest::newRow("answered ok") << QStringList() << QByteArray("ok\n") << " [ok/cancel] ok\n"
                                 << 128;
    // Spaces around the answer and its capitals do not matter to the choice, yet the echo repeats
    // it as typed, hence the two spaces after the bracket.
    QTest::newRow("answered yes, 128 slots")
        << QStringList{"--slots", "128"} << QByteArray(" Yes \n") << " [ok/cancel]  Yes \n"
        << 128;
}

void TestFormatCommand::MakesABlankCard() {
    QFETCH(QStringList, flags);
    QFETCH(QByteArray, input);
    QFETCH(QString, asked);
    QFETCH(int, slotCount);
    KR471_MOUNT_CARD(card, tmp_.path(), "site", 32, 12, "SITE");
    // Old content in the root and in CONTENTS, which the exact listings below would show if the
    // format left it behind.
    QVERIFY(QDir(card.MountPoint()).mkpath("CONTENTS/OLD"));
    WriteBytes(card.MountPoint() + "/CONTENTS/F01.MP2", Sentence("old"));
    WriteBytes(card.MountPoint() + "/JUNK.TXT", "junk");

    const CtlRun r =
        Ctl(QStringList{"format"} + flags + QStringList{card.MountPoint()}, Xdg(), input);
    QCOMPARE(r.Err, QString());
    QCOMPARE(r.Out,
             "Format start drive: " + card.MountPoint() + asked + Stages(card.MountPoint(), true));
    QCOMPARE(r.Code, 0);

    // FAT16 now (it was FAT12) with its label, a blank setting file and the tone alone.
    QFile image(card.Image());
    QVERIFY(image.open(QIODevice::ReadOnly));
    // The file-system type field is 8 bytes at offset 54 of a FAT12 or FAT16 boot sector, so 62
    // bytes reach its end.
    QCOMPARE(image.read(62).mid(54, 8), QByteArray("FAT16   "));
    QCOMPARE(ReadFatVolume(card.Image())->label, QStringLiteral("SITE"));
    QStringList root =
        QDir(card.MountPoint()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    // fusefat shows the volume label as a file in the root, so SITE is taken out before the
    // listing is compared.
    root.removeAll(QStringLiteral("SITE"));
    QCOMPARE(root, (QStringList{"CONTENTS", "KR471.CSV"}));
    QCOMPARE(ReadBytes(card.MountPoint() + "/KR471.CSV"),
             BlankCardFile(Xdg() + "/kr471", slotCount));
    QCOMPARE(QDir(card.MountPoint() + "/CONTENTS")
                 .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{"SIN1KHZ.MP2"});
    QCOMPARE(ReadBytes(card.MountPoint() + "/CONTENTS/SIN1KHZ.MP2"), ShippedTone());
    // Unmounted first, so that fsck.fat checks an image that no mounted file system is still
    // writing to.
    QVERIFY(card.Unmount());
    QVERIFY2(ImageIsClean(card.Image()), "fsck.fat finds the formatted card damaged");
}

void TestFormatCommand::LeavesTheCardAsItWas_data() {
    QTest::addColumn<QString>("card");
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out"); // MP for the card's mount point
    QTest::addColumn<QString>("err");
    QTest::newRow("answered cancel") << "rw" << QStringList() << QByteArray("cancel\n") << 5
                                     << "Format start drive: MP [ok/cancel] cancel\n"
                                     << "";
    QTest::newRow("answered with an empty line")
        << "rw" << QStringList() << QByteArray("\n") << 5 << "Format start drive: MP [ok/cancel] \n"
        << "";
    // End of input counts like an empty line: the format is not confirmed, and the prompt line is
    // still ended.
    QTest::newRow("no input") << "rw" << QStringList() << QByteArray() << 5
                              << "Format start drive: MP [ok/cancel] \n"
                              << "";
    // Refused only after the confirmation, so the reason is on standard output under the error
    // line. The two rows below are refused before the question, with nothing on standard output.
    QTest::newRow("mounted read-only")
        << "ro" << QStringList{"--yes"} << QByteArray() << 6
        << "Format start drive: MP\n  answered: OK\n" + Stages("MP", false) +
               "  the card is mounted read-only at MP (Read-only file system); nothing was "
               "erased\n"
        << "";
    QTest::newRow("256 MiB") << "256MiB" << QStringList{"--yes"} << QByteArray() << 6 << ""
                             << "kr471ctl: MP cannot hold a KR-471 card: ";
    QTest::newRow("no card there") << "folder" << QStringList{"--yes"} << QByteArray() << 6 << ""
                                   << "kr471ctl: MP is not where a card is mounted\n";
}

void TestFormatCommand::LeavesTheCardAsItWas() {
    QFETCH(QString, card);
    QFETCH(QStringList, flags);
    QFETCH(QByteArray, input);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    KR471_MOUNT_CARD(site, tmp_.path(), "site", card == "256MiB" ? 256 : 16, 16, "SITE");
    WriteBytes(site.MountPoint() + "/KR471.CSV", "kept");
    // The marker file is written while the card is writable. Then the card comes off, so that it
    // can return read-only, return as it was, or stay off and leave a plain folder at the mount
    // point.
    QVERIFY(site.Unmount());
    if (card != "folder")
        QVERIFY(site.Mount(card == "ro"));
    const QByteArray before = ReadBytes(site.Image());

    const CtlRun r =
        Ctl(QStringList{"format"} + flags + QStringList{site.MountPoint()}, Xdg(), input);
    // replace changes the string it is called on, so it works on a copy of the fetched text; MP
    // becomes the real mount point.
    QCOMPARE(r.Out, QString(out).replace("MP", site.MountPoint()));
    QVERIFY2(err.isEmpty() ? r.Err.isEmpty()
                           : r.Err.startsWith(QString(err).replace("MP", site.MountPoint())),
             qPrintable(r.Err));
    QCOMPARE(r.Code, code);
    if (card != "folder")
        QCOMPARE(ReadBytes(site.MountPoint() + "/KR471.CSV"), QByteArray("kept"));
    QVERIFY(site.Unmount());
    // The whole image is compared, so a change outside the files, in the FAT or the boot sector,
    // is found too.
    QVERIFY(ReadBytes(site.Image()) == before);
}

void TestFormatCommand::WrongUseIsSaid_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("first");
    QTest::newRow("no card") << QStringList{"--yes"} << "kr471ctl format: missing arguments";
    QTest::newRow("two cards") << QStringList{"/a", "/b"}
                               << "kr471ctl format: too many arguments: /b";
    QTest::newRow("300 slots") << QStringList{"--slots", "300", "/a"}
                               << "kr471ctl format: --slots takes 512 or 128";
    QTest::newRow("300 slots after =")
        << QStringList{"--slots=300", "/a"} << "kr471ctl format: --slots takes 512 or 128";
    QTest::newRow("slots missing")
        << QStringList{"/a", "--slots"} << "kr471ctl format: Missing value after '--slots'";
    QTest::newRow("unknown flag") << QStringList{"--force", "/a"}
                                  << "kr471ctl format: Unknown option 'force'";
}

void TestFormatCommand::WrongUseIsSaid() {
    QFETCH(QStringList, args);
    QFETCH(QString, first);
    // The arguments are judged before any card is looked for, so the rows can name folders such as
    // /a without mounting anything.
    const CtlRun r = Ctl(QStringList{"format"} + args, Xdg(), {});
    QCOMPARE(r.Code, 64);
    QVERIFY2(r.Err.startsWith(first), qPrintable(r.Err));
    QVERIFY(r.Err.contains("usage: kr471ctl format [options] CARD_FOLDER\n"));
    QCOMPARE(r.Out, QString());
}

// Two cards stacked at one folder: taking the top one off would show the one beneath in its
// place, where the blank setting file could land. Neither is touched.
void TestFormatCommand::ACardOverAnotherIsRefused() {
    // Declared outside the block because the image file is needed after upper has gone; upper only
    // serves to make it.
    QString top;
    {
        KR471_MOUNT_CARD(upper, tmp_.path(), "top", 16, 16, "TOP");
        WriteBytes(upper.MountPoint() + "/KR471.CSV", "top");
        QVERIFY(upper.Unmount());
        top = upper.Image();
    }
    const QByteArray topBefore = ReadBytes(top);
    KR471_MOUNT_CARD(beneath, tmp_.path(), "stack", 16, 16, "BENEATH");
    WriteBytes(beneath.MountPoint() + "/KR471.CSV", "beneath");
    const QString mp = beneath.MountPoint();
    QVERIFY(MountOver(top, mp));
    QCOMPARE(ReadBytes(mp + "/KR471.CSV"), QByteArray("top"));

    const CtlRun r = Ctl({"format", "--yes", mp}, Xdg(), {});
    QCOMPARE(r.Out, "Format start drive: " + mp + "\n  answered: OK\n" + Stages(mp, false) +
                        "  the card is mounted over another volume at " + mp +
                        "; nothing was erased\n");
    QCOMPARE(r.Err, QString());
    QCOMPARE(r.Code, 6);
    QCOMPARE(ReadBytes(mp + "/KR471.CSV"), QByteArray("top"));
    QString error;
    QVERIFY2(RunTestCard({"unmount", mp}, &error), qPrintable(error));
    // An unmount through FUSE can take a moment to show, so the count is polled until only the
    // lower card is left; the upper image is read after that.
    QTRY_COMPARE(MountsAt(mp), 1);
    QCOMPARE(ReadBytes(top), topBefore);
    QCOMPARE(ReadBytes(mp + "/KR471.CSV"), QByteArray("beneath"));
    QCOMPARE(QDir(mp).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{"BENEATH", "KR471.CSV"}));
}

// The card was erased and could not be mounted again: the status says the card may be erased,
// not that nothing was touched.
void TestFormatCommand::AFailureAfterTheEraseSaysTheCardMayBeErased() {
    // FAT12 to begin with, so that finding FAT16 at the end proves the erase took place.
    KR471_MOUNT_CARD(card, tmp_.path(), "lost", 16, 12, "LOST");
    WriteBytes(card.MountPoint() + "/KR471.CSV", "kept");
    // A fusefat that cannot mount, found first on the command's PATH.
    const QString bin = tmp_.filePath("bin");
    QVERIFY(QDir().mkpath(bin));
    WriteBytes(bin + "/fusefat", "#!/bin/sh\necho 'fusefat: cannot mount here' >&2\nexit 1\n");
    // Without the execute permission the script would be passed over in the PATH search.
    QFile(bin + "/fusefat").setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The command inherits this process's environment. PATH is put back straight after the run,
    // since a failed check returns from the test and would leave the false fusefat in place for
    // later tests.
    qputenv("PATH", bin.toUtf8() + ':' + path);
    const CtlRun r = Ctl({"format", "--yes", card.MountPoint()}, Xdg(), {});
    qputenv("PATH", path);
    // The first "fusefat:" names the tool that failed; the second is part of the script's own
    // message.
    QCOMPARE(r.Out, "Format start drive: " + card.MountPoint() + "\n  answered: OK\n" +
                        Stages(card.MountPoint(), false) +
                        "  fusefat: fusefat: cannot mount here\n");
    QCOMPARE(r.Code, 3);
    // Erased: FAT16 now (it was FAT12).
    QFile image(card.Image());
    QVERIFY(image.open(QIODevice::ReadOnly));
    QCOMPARE(image.read(62).mid(54, 8), QByteArray("FAT16   "));
}

QTEST_GUILESS_MAIN(TestFormatCommand)
#include "tst_format_command.moc"
