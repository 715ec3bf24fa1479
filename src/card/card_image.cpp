#include "card/card_image.h"

#include "card/card_writer.h"
#include "platform/file_system.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kr471 {

namespace {

// A program by name: on the path, or in the system folders a user's path may lack.
QString Locate(const QString& program) {
    if (program.contains('/'))
        return program;
    QStringList folders = qEnvironmentVariable("PATH").split(':', Qt::SkipEmptyParts);
    folders << QStringLiteral("/usr/sbin") << QStringLiteral("/sbin");
    const QString found = QStandardPaths::findExecutable(program, folders);
    return found.isEmpty() ? program : found;
}

// What a card image holds at a file's place: "::/CONTENTS/NAME".
QString ImagePath(const QString& cardPath) {
    return QStringLiteral("::/") + cardPath;
}

} // namespace

QString CardLabelProblem(const QString& label) {
    if (label.isEmpty())
        return QStringLiteral("the label is empty");
    if (label.size() > 11)
        return QStringLiteral("a label has at most 11 characters");
    for (const QChar c : label) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                             QStringLiteral(" !#$%&'()-@^_`{}~").contains(c);
        if (!allowed)
            return QStringLiteral("a label holds upper-case letters, digits, blanks and "
                                  "!#$%&'()-@^_`{}~ only, not \"%1\"")
                .arg(c);
    }
    if (label.startsWith(' '))
        return QStringLiteral("a label does not begin with a blank");
    return {};
}

CardImageJob::CardImageJob(CardSource source, const FileSystem& fs, QString image, int mib,
                           QString label)
    : source_(std::move(source)), fs_(fs), image_(std::move(image)), mib_(mib),
      label_(std::move(label)) {}

QString CardImageJob::RunProgram(const QString& program, const QStringList& args) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // mtools: no user's configuration, and no geometry checks meant for floppy disks.
    env.insert(QStringLiteral("MTOOLSRC"), QStringLiteral("/dev/null"));
    env.insert(QStringLiteral("MTOOLS_SKIP_CHECK"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(Locate(program), args);
    if (!p.waitForStarted(-1))
        return program + QStringLiteral(": ") + p.errorString();
    p.waitForFinished(-1);
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return {};
    const QString said = QString::fromLocal8Bit(p.readAll()).trimmed();
    if (!said.isEmpty())
        return said;
    return p.exitStatus() == QProcess::NormalExit
               ? QStringLiteral("%1 ended with the exit status %2").arg(program).arg(p.exitCode())
               : QStringLiteral("%1 ended abnormally").arg(program);
}

void CardImageJob::Run(JobProgress& progress, Prompter& prompter) {
    made_ = false;
    stopped_ = false;
    contents_ = ContentsOfCardWrite(source_, fs_);
    if (!contents_.Error.isEmpty()) {
        prompter.Message(contents_.Error, PromptIcon::Information);
        return;
    }
    // Built under a name of its own in the target's folder, so that the rename is one step.
    const QFileInfo target(image_);
    QTemporaryFile part(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!part.open() || !part.resize(qint64(mib_) * 1024 * 1024)) {
        prompter.Message(part.errorString(), PromptIcon::Information);
        return;
    }
    // A temporary file is the user's alone; the image is an ordinary file.
    part.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    part.close();
    if (!Fill(part.fileName(), progress, prompter))
        return;
    if (std::rename(QFile::encodeName(part.fileName()).constData(),
                    QFile::encodeName(image_).constData()) != 0) {
        prompter.Message(QString::fromLocal8Bit(std::strerror(errno)), PromptIcon::Information);
        return;
    }
    part.setAutoRemove(false);
    made_ = true;
}

bool CardImageJob::Fill(const QString& part, JobProgress& progress, Prompter& prompter) {
    const auto failed = [&](const QString& why) {
        prompter.MessageWithDetail(QStringLiteral("The card image cannot be made."), why,
                                   PromptIcon::Information);
        return false;
    };
    if (const QString why = RunProgram(programs_.mkfs, {QStringLiteral("-F"), QStringLiteral("16"),
                                                        QStringLiteral("-n"), label_, part});
        !why.isEmpty())
        return failed(why);
    if (const QString why =
            RunProgram(programs_.mmd, {QStringLiteral("-i"), part,
                                       ImagePath(QString::fromLatin1(CardContentsName))});
        !why.isEmpty())
        return failed(why);
    QList<qint64> sizes;
    qint64 total = 0;
    for (const CardFile& file : contents_.Files) {
        const FsValue<qint64> size = file.Source.isEmpty()
                                         ? FsValue<qint64>::Done(file.Bytes.size())
                                         : fs_.FileSize(file.Source);
        if (!size) {
            prompter.Message(size.ErrorText, PromptIcon::Information);
            return false;
        }
        sizes << size.Value;
        total += size.Value;
    }
    progress.Begin(int(contents_.Files.size()), total);
    // The setting file's records go through a file of their own, as mcopy copies files.
    QTemporaryFile records;
    for (qsizetype i = 0; i < contents_.Files.size(); ++i) {
        if (progress.StopWanted()) {
            stopped_ = true;
            return false;
        }
        const CardFile& file = contents_.Files[i];
        progress.StartFile(file.Path.mid(file.Path.lastIndexOf('/') + 1));
        QString source = file.Source;
        if (source.isEmpty()) {
            if (!records.open() || records.write(file.Bytes) != file.Bytes.size() ||
                !records.flush()) {
                prompter.Message(records.errorString(), PromptIcon::Information);
                return false;
            }
            source = records.fileName();
        }
        if (const QString why =
                RunProgram(programs_.mcopy, {QStringLiteral("-i"), part, QStringLiteral("-D"),
                                             QStringLiteral("o"), source, ImagePath(file.Path)});
            !why.isEmpty())
            return failed(why);
        progress.FinishFile(sizes[i]);
    }
    return true;
}

} // namespace kr471
