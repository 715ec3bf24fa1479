#include "card/format_job.h"

#include "card/card_drives.h"
#include "platform/call_unless_stopped.h"
#include "platform/log_categories.h"

#include <QThread>

namespace kr471 {

namespace {

// The card write inside the format: its files are no stages of the format, so only its wish
// to stop and a volume that does not answer reach the format's progress.
class RewriteProgress : public JobProgress {
public:
    explicit RewriteProgress(JobProgress& format) : format_(format) {}
    void Begin(int, qint64) override {}
    void StartFile(const QString&) override {}
    void Advance(qint64) override {}
    void FinishFile(qint64) override {}
    bool StopWanted() const override { return format_.StopWanted(); }
    void NotAnswering(const QString& text) override { format_.NotAnswering(text); }

private:
    JobProgress& format_;
};

// Why the volume back at at is not the card formatted, or no card; "" when all is well.
QString CameBackFailure(DriveList& drives, const FormatTarget& asked, const QString& at,
                        const QString& mountInfo) {
    // The card that came back must be the one formatted, not a volume that stands at its place.
    if (const QString elsewhere = CameBackElsewhere(asked, at, mountInfo); !elsewhere.isEmpty())
        return elsewhere;
    bool readable = true;
    QString failure = FormattedVolumeFailure(asked.drive.source, &readable);
    if (readable)
        return failure;
    // What the drive list tells of the volume back at its mount point then decides.
    const std::optional<DriveInfo> back = drives.FindDrive(at);
    if (!back)
        return QStringLiteral("the card did not come back at ") + at;
    if (!IsFatDrive(*back) || !IsCardSizeDrive(*back))
        return QStringLiteral("the card came back as no card: ") + CandidateFailure(*back);
    return {};
}

} // namespace

QString FormatStageText(const QString& cardSlot) {
    return QStringLiteral(" Format FAT16 file system ") + cardSlot;
}

FormatJob::FormatJob(DriveList& drives, FormatTarget asked, FormatWays& ways, FormatRewrite rewrite,
                     int timeLimitMs, QString mountInfo)
    : drives_(drives), asked_(std::move(asked)), ways_(ways), rewrite_(std::move(rewrite)),
      timeLimitMs_(timeLimitMs), mountInfo_(std::move(mountInfo)) {}

void FormatJob::Stage(const QString& text) {
    qCDebug(LogFormat) << "stage:" << text;
    if (stageOpen_)
        progress_->FinishFile(0);
    else
        // No count of files: the progress window then names the stage alone.
        progress_->Begin(0, 0);
    stageOpen_ = true;
    progress_->StartFile(text);
}

void FormatJob::End(bool succeeded, const QString& detail) {
    succeeded_ = succeeded;
    detail_ = detail;
    qCDebug(LogFormat) << (succeeded ? "format ended well" : "format failed:") << detail;
    Stage(QString::fromLatin1(succeeded ? FormatCompleteStage : FormatErrorStage));
    progress_->FinishFile(0);
    stageOpen_ = false;
}

void FormatJob::Run(JobProgress& progress, Prompter& prompter) {
    progress_ = &progress;
    stageOpen_ = false;
    touched_ = false;
    succeeded_ = false;
    detail_.clear();
    const QString name = asked_.drive.name;
    Stage(FormatStageText(name));
    const QString stopped = QString::fromLatin1(FormatStoppedDetail);
    const QString notAnswering = CardNotAnswering(name);

    // The last look at the volume, right before it is erased.
    qCDebug(LogFormat) << "looking at" << name << "again before it is erased";
    if (progress.StopWanted())
        return End(false, stopped);
    DriveList* drives = &drives_;
    const QString mountInfo = mountInfo_;
    const std::optional<std::optional<FormatTarget>> now =
        CallUnlessStopped<std::optional<FormatTarget>>(
            [drives, name, mountInfo] { return FindFormatTarget(*drives, name, mountInfo); },
            progress, notAnswering);
    if (!now)
        return End(false, stopped);
    if (const QString refusal = FormatRefusal(*now, asked_); !refusal.isEmpty())
        return End(false, refusal);

    const FormatWaits waits([&progress] { return progress.StopWanted(); },
                            QDeadlineTimer(timeLimitMs_));
    touched_ = true;
    FormatOutcome outcome{FormatOutcome::NotManaged, {}, {}};
    if (VolumeFormat* service = ways_.DiskService()) {
        qCDebug(LogFormat) << "formatting" << asked_.drive.source << "through the disk service";
        outcome = service->Format(asked_, asked_.drive.label, waits);
    }
    if (outcome.result == FormatOutcome::NotManaged) {
        qCDebug(LogFormat) << "no disk service manages the card" << outcome.error;
        qCDebug(LogFormat) << "formatting" << asked_.drive.source << "with the format commands";
        outcome = ways_.Commands().Format(asked_, asked_.drive.label, waits);
    }
    if (outcome.result == FormatOutcome::GaveUp)
        return End(
            false,
            waits.StopWanted()
                ? stopped
                : QStringLiteral("the format did not end within %1 s").arg(timeLimitMs_ / 1000.0));
    if (outcome.result != FormatOutcome::Formatted)
        return End(false, outcome.error.isEmpty()
                              ? QStringLiteral("the card cannot be formatted here")
                              : outcome.error);

    const QString at = outcome.mountPoint.isEmpty() ? name : outcome.mountPoint;
    const std::optional<QString> failure = CallUnlessStopped<QString>(
        [drives, asked = asked_, at, mountInfo] {
            return CameBackFailure(*drives, asked, at, mountInfo);
        },
        progress, CardNotAnswering(at));
    if (!failure)
        return End(false, stopped);
    if (!failure->isEmpty())
        return End(false, *failure);

    // A moment for each stage, so that the window shows it before the next one replaces it.
    Stage(QString::fromLatin1(FatCompleteStage));
    waits.Pause(stagePauseMs_);
    Stage(QString::fromLatin1(FileSettingStage));
    waits.Pause(stagePauseMs_);
    if (progress.StopWanted())
        return End(false, stopped);
    RewriteProgress rewriteProgress(progress);
    const bool rewritten = rewrite_ && rewrite_(at, rewriteProgress, prompter);
    // The card write said why it failed, in its own message.
    End(rewritten);
}

} // namespace kr471
