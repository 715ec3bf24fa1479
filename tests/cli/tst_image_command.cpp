#include "card/card_sounds.h"
#include "card/test_card.h"
#include "cli/saved_project.h"
#include "helpers/file_bytes.h"
#include "helpers/run_ctl.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kr471;
using namespace kr471::test;

namespace {

// An existing image mounted through FUSE for as long as it lives.
class MountedImage {
public:
    MountedImage(const QString& image, const QString& mountPoint) : mountPoint_(mountPoint) {
        mounted_ = RunTestCard({"mount", image, mountPoint}, &error_);
        mountPoint_ = QDir(mountPoint).canonicalPath();
    }
    ~MountedImage() {
        if (mounted_)
            RunTestCard({"unmount", mountPoint_});
    }
    MountedImage(const MountedImage&) = delete;
    MountedImage& operator=(const MountedImage&) = delete;
    bool Mounted() const { return mounted_; }
    const QString& Error() const { return error_; }
    const QString& MountPoint() const { return mountPoint_; }

private:
    QString mountPoint_;
    QString error_;
    bool mounted_ = false;
};

// Every file under folder by its path from there, with its bytes; label: the volume label that
// fusefat shows as a file in the root.
QMap<QString, QByteArray> Tree(const QString& folder, const QString& label) {
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    for (const QString& name : root.entryList(QDir::Files | QDir::Hidden))
        if (name != label)
            files[name] = ReadBytes(root.filePath(name));
    for (const QString& sub : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QMap<QString, QByteArray> inner = Tree(root.filePath(sub), {});
        for (auto i = inner.begin(); i != inner.end(); ++i)
            files[sub + '/' + i.key()] = i.value();
        if (inner.isEmpty())
            files[sub + '/'] = {};
    }
    return files;
}

// The boot sector's label and file-system type fields of a FAT16 image.
QByteArray BootField(const QString& image, int offset, int length) {
    return ReadBytes(image).mid(offset, length);
}

} // namespace

// kr471ctl image: a card image made without mounting, that holds what write-card puts on a card.
class TestImageCommand : public QObject {
    Q_OBJECT
private:
    QTemporaryDir tmp_;
    QString stf_;

    QString ProgramFolder() const { return tmp_.filePath("xdg/kr471"); }
    CtlRun Ctl(const QStringList& args) { return RunCtl(args, tmp_.filePath("xdg")); }

private slots:
    void initTestCase() {
        QVERIFY(tmp_.isValid());
        stf_ = tmp_.filePath("hall.stf");
        SaveProject(ProgramFolder(), stf_, "Hall",
                    {{0, "WELCOME.MP2", Sentence("welcome")},
                     {1, "STEREO.MP2", AsStereo(Sentence("stereo"))},
                     {2, "GONE.MP2", {}},
                     {3, "EXIT.MP2", Sentence(QByteArray(300000, 'x'))},
                     {9, "WELCOME.MP2", Sentence("welcome")}});
    }

    void holdsWhatWriteCardPutsOnACard() {
        KR471_MOUNT_CARD(card, tmp_.path(), "written", 64, 16, "KR471");
        QCOMPARE(Ctl({"write-card", stf_, card.MountPoint()}).Code, 4);
        const QString image = tmp_.filePath("hall.img");

        const CtlRun r = Ctl({"image", stf_, image});
        QCOMPARE(r.Err, QString());
        QCOMPARE(r.Out, "Making a 64 MiB FAT16 card image labelled KR471: " + image +
                            "\n"
                            "  KR471.CSV\n  SIN1KHZ.MP2\n  WELCOME.MP2\n  EXIT.MP2\n"
                            "Not in the project folder: GONE.MP2\n"
                            "Not played by the unit: STEREO.MP2\n"
                            "  stereo; the unit plays single-channel (mono) files only\n"
                            "Card image is incomplete\n");
        QCOMPARE(r.Code, 4);
        QCOMPARE(QFileInfo(image).size(), qint64(64) * 1024 * 1024);
        QCOMPARE(BootField(image, 43, 19), QByteArray("KR471      FAT16   "));
        QVERIFY2(ImageIsClean(image), "fsck.fat finds the image damaged");
        // Nothing of the making is left beside it.
        QCOMPARE(QDir(tmp_.path()).entryList({"*.img*"}, QDir::Files | QDir::Hidden),
                 (QStringList{"hall.img", "written.img"}));

        MountedImage mounted(image, tmp_.filePath("image"));
        QVERIFY2(mounted.Mounted(), qPrintable(mounted.Error()));
        const QMap<QString, QByteArray> onImage = Tree(mounted.MountPoint(), "KR471");
        QCOMPARE(onImage.keys(), Tree(card.MountPoint(), "KR471").keys());
        QCOMPARE(onImage, Tree(card.MountPoint(), "KR471"));
        QCOMPARE(onImage.keys(), (QStringList{"CONTENTS/EXIT.MP2", "CONTENTS/SIN1KHZ.MP2",
                                              "CONTENTS/WELCOME.MP2", "KR471.CSV"}));
        // The card check takes it for the project's card.
        QCOMPARE(Ctl({"verify-card", stf_, mounted.MountPoint()}).Code, 0);
    }

    void takesTheSizeAndLabelAndReplacesAnImage() {
        const QString image = tmp_.filePath("small.img");
        WriteBytes(image, "an older image");
        const CtlRun r = Ctl({"image", "--size", "16", "--label", "site 1", stf_, image});
        QCOMPARE(r.Err, QString());
        QVERIFY2(r.Out.startsWith("Making a 16 MiB FAT16 card image labelled SITE 1: "),
                 qPrintable(r.Out));
        QVERIFY2(r.Out.endsWith("Card image is incomplete\n"), qPrintable(r.Out));
        QCOMPARE(r.Code, 4);
        QCOMPARE(QFileInfo(image).size(), qint64(16) * 1024 * 1024);
        QCOMPARE(BootField(image, 43, 19), QByteArray("SITE 1     FAT16   "));
        QVERIFY(ImageIsClean(image));
    }

    // A project larger than the image: the tool's words, and no image left behind.
    void aProjectThatDoesNotFitLeavesNoImage() {
        const QString stf = tmp_.filePath("big.stf");
        QList<ProjectFile> files;
        for (int slot = 0; slot < 6; ++slot)
            files.append({slot, QStringLiteral("BIG%1.MP2").arg(slot),
                          Sentence(QByteArray(3 * 1024 * 1024, char('a' + slot)))});
        SaveProject(ProgramFolder(), stf, "Big", files);
        const QString image = tmp_.filePath("big.img");
        const CtlRun r = Ctl({"image", "--size", "16", stf, image});
        QCOMPARE(r.Code, 3);
        QVERIFY2(r.Err.startsWith("kr471ctl: The card image cannot be made.\n  "),
                 qPrintable(r.Err));
        QVERIFY2(r.Err.contains("Disk full"), qPrintable(r.Err));
        QCOMPARE(QDir(tmp_.path()).entryList({"big.img*", ".big.img*"}, QDir::Files | QDir::Hidden),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(TestImageCommand)
#include "tst_image_command.moc"
