#include "card/card_sounds.h"
#include "card/test_card.h"
#include "cli/saved_project.h"
#include "helpers/file_bytes.h"
#include "helpers/run_ctl.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/stat.h>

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

// Whether a process runs (a zombie has ended).
bool Running(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype after = line.lastIndexOf(')');
    return after >= 0 && line.mid(after + 2, 1) != "Z";
}

// The files of the image's making that a folder holds: part files, images.
QStringList MakingLeft(const QString& folder) {
    return QDir(folder).entryList({"*.img*", ".kr471-part-*"}, QDir::Files | QDir::Hidden);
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

    // kr471ctl started with HOME, TMPDIR and its data folder in a folder of the test's own;
    // more: further variables.
    void StartCtl(QProcess& p, const QStringList& args, const QString& home,
                  const QMap<QString, QString>& more = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", tmp_.filePath("xdg"));
        env.insert("HOME", home);
        env.insert("TMPDIR", home + "/tmp");
        QDir().mkpath(home + "/tmp");
        for (auto i = more.begin(); i != more.end(); ++i)
            env.insert(i.key(), i.value());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KR471_CTL), args);
    }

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

    // A project larger than the image says the size it needs, and leaves no image behind; an
    // image of that size holds it.
    void aProjectThatDoesNotFitSaysTheSizeItNeeds() {
        const QString stf = tmp_.filePath("big.stf");
        QList<ProjectFile> files;
        for (int slot = 0; slot < 6; ++slot)
            files.append({slot, QStringLiteral("BIG%1.MP2").arg(slot),
                          Sentence(QByteArray(3 * 1024 * 1024, char('a' + slot)))});
        SaveProject(ProgramFolder(), stf, "Big", files);
        const QString image = tmp_.filePath("big.img");
        const CtlRun r = Ctl({"image", "--size", "16", stf, image});
        QCOMPARE(r.Code, 3);
        // 18 MiB of sentences, the tone, and the FAT's own room.
        QCOMPARE(r.Err, "kr471ctl: The card image cannot be made.\n"
                        "  The files need a card image of at least 19 MiB, not 16 MiB.\n");
        QCOMPARE(
            QDir(tmp_.path())
                .entryList({"big.img*", ".big.img*", ".kr471-part-*"}, QDir::Files | QDir::Hidden),
            QStringList());
        const CtlRun fits = Ctl({"image", "--size", "19", stf, image});
        QCOMPARE(fits.Err, QString());
        QCOMPARE(fits.Code, 0);
        QVERIFY(ImageIsClean(image));
        QVERIFY(QFile::remove(image));
    }

    // The image is an ordinary new file: its mode is what the umask leaves of 0666.
    void theImageHasTheModeOfANewFile_data() {
        QTest::addColumn<QString>("umask");
        QTest::addColumn<int>("mode");
        QTest::newRow("022") << "022" << 0644;
        QTest::newRow("077") << "077" << 0600;
        QTest::newRow("002") << "002" << 0664;
    }
    void theImageHasTheModeOfANewFile() {
        QFETCH(QString, umask);
        QFETCH(int, mode);
        const QString image = tmp_.filePath("mode.img");
        QFile::remove(image);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", tmp_.filePath("xdg"));
        p.setProcessEnvironment(env);
        p.start("sh", {"-c", "umask " + umask + "; exec \"$0\" \"$@\"", KR471_CTL, "image",
                       "--size", "16", stf_, image});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 4);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(image).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), mode);
    }

    // The image's bytes are on the disk before it takes its name.
    void theImageIsSyncedBeforeItIsNamed() {
        if (QStandardPaths::findExecutable("strace").isEmpty() ||
            QProcess::execute("strace", {"-o", "/dev/null", "true"}) != 0)
            QSKIP("strace cannot trace here");
        const QString folder = tmp_.filePath("synced");
        QVERIFY(QDir().mkpath(folder));
        const QString image = folder + "/card.img";
        const QString trace = tmp_.filePath("image.trace");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", tmp_.filePath("xdg"));
        p.setProcessEnvironment(env);
        p.start("strace", {"-f", "-y", "-qq", "-o", trace, "-e",
                           "trace=execve,fsync,fdatasync,rename,renameat,renameat2", KR471_CTL,
                           "image", "--size", "16", stf_, image});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 4);
        const QStringList lines = QString::fromUtf8(ReadBytes(trace)).split('\n');
        // The tools' own syncs do not count: only the program's.
        QSet<QString> tools;
        const QRegularExpression pidOf("^(\\d+) ");
        for (const QString& line : lines)
            if (line.contains("execve(") && !line.contains(KR471_CTL))
                tools << pidOf.match(line).captured(1);
        qsizetype synced = -1;
        qsizetype named = -1;
        for (qsizetype i = 0; i < lines.size() && named < 0; ++i) {
            const QString& line = lines[i];
            if (tools.contains(pidOf.match(line).captured(1)))
                continue;
            if (line.contains(QRegularExpression("fd?a?t?a?sync\\(\\d+<" +
                                                 QRegularExpression::escape(folder) + "/")))
                synced = i;
            if (line.contains("rename") && line.contains(", \"" + image + "\""))
                named = i;
        }
        QVERIFY2(named >= 0, qPrintable(lines.join('\n')));
        QVERIFY2(synced >= 0 && synced < named, qPrintable(lines.join('\n')));
    }

    // mtools reads ~/.mtoolsrc whatever MTOOLSRC says: a pipe there must not hold the image.
    void aPipeAsTheUsersMtoolsConfigurationIsNotRead() {
        const QString home = tmp_.filePath("pipe-home");
        QVERIFY(QDir().mkpath(home));
        QCOMPARE(::mkfifo(QFile::encodeName(home + "/.mtoolsrc").constData(), 0600), 0);
        const QString image = tmp_.filePath("pipe.img");
        QProcess p;
        StartCtl(p, {"image", "--size", "16", stf_, image}, home);
        const bool ended = p.waitForFinished(60000);
        if (!ended)
            p.kill();
        QVERIFY2(ended, "kr471ctl image waits on ~/.mtoolsrc");
        QCOMPARE(p.exitCode(), 4);
        QVERIFY(ImageIsClean(image));
        QVERIFY(QFile::remove(image));
    }

    // A project folder named relative to the working folder that begins with a dash is a
    // folder, not an option of the tools.
    void aProjectFolderBeginningWithADash() {
        const QString work = tmp_.filePath("dash");
        QVERIFY(QDir().mkpath(work + "/-files"));
        const QString stf = work + "/dash.stf";
        SaveProject(ProgramFolder(), stf, "Dash", {{0, "ONE.MP2", Sentence("one")}}, {},
                    work + "/-files");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", tmp_.filePath("xdg"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(work);
        p.start(KR471_CTL,
                {"image", "--size", "16", "--project-folder", "-files", stf, "dash.img"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QString());
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(ImageIsClean(work + "/dash.img"));
    }

    // However kr471ctl is ended while a tool works, neither the tool nor a part of the image
    // outlives it; a signal it can catch also takes its staged files along.
    void anEndedImageLeavesNothing_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGKILL") << int(SIGKILL);
    }
    void anEndedImageLeavesNothing() {
        QFETCH(int, signal);
        const QString home = tmp_.filePath(QStringLiteral("ended-%1").arg(signal));
        const QString tools = home + "/bin";
        QVERIFY(QDir().mkpath(tools));
        const QString folder = home + "/out";
        QVERIFY(QDir().mkpath(folder));
        // An mcopy that names its first file, tells its process id and never ends.
        const QString marker = home + "/tool.pid";
        WriteBytes(tools + "/mcopy", "#!/bin/sh\necho \"Copying KR471.CSV\"\n"
                                     "echo $$ > \"$MARKER.new\" && mv \"$MARKER.new\" \"$MARKER\"\n"
                                     "exec sleep 600\n");
        QVERIFY(QFile::setPermissions(tools + "/mcopy", QFile::ReadOwner | QFile::ExeOwner));
        QProcess p;
        StartCtl(p, {"image", "--size", "16", stf_, folder + "/card.img"}, home,
                 {{"PATH", tools + ':' + qEnvironmentVariable("PATH")}, {"MARKER", marker}});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 30000);
        const qint64 tool = ReadBytes(marker).trimmed().toLongLong();
        QVERIFY(Running(tool));
        QCOMPARE(::kill(pid_t(p.processId()), signal), 0);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        QTRY_VERIFY_WITH_TIMEOUT(!Running(tool), 10000);
        QCOMPARE(MakingLeft(folder), QStringList());
        if (signal != SIGKILL)
            QCOMPARE(QDir(home + "/tmp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList());
    }
};

QTEST_GUILESS_MAIN(TestImageCommand)
#include "tst_image_command.moc"
