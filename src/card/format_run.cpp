/*
 * Takes one card through its format, driven by signals and timers instead of waits. Start looks at
 * the volume again and starts the disk service, or the commands if there is none; the Done signal
 * leads to WayDone, which falls back to the commands or checks the new volume. Two paused stages
 * and the rewrite follow. Refusal, failure, timeout and success all go through End, and running_
 * names the way whose answer still counts.
 */
#include "card/format_run.h"

#include "card/card_drives.h"

namespace kr471 {

QString FormatStageText(const QString& cardSlot) {
    return QStringLiteral(" Format FAT16 file system ") + cardSlot;
}

FormatRun::FormatRun(DriveList& drives, FormatTarget asked, VolumeFormat* udisks,
                     VolumeFormat& mkfs, std::function<bool(const QString&)> rewrite,
                     int timeLimitMs, QString mountInfo, QObject* parent)
    : QObject(parent), drives_(drives), asked_(std::move(asked)), udisks_(udisks), mkfs_(mkfs),
      rewrite_(std::move(rewrite)), timeLimitMs_(timeLimitMs), mountInfo_(std::move(mountInfo)) {
    limit_.setSingleShot(true);
    connect(&limit_, &QTimer::timeout, this, &FormatRun::TimedOut);
    for (VolumeFormat* way : {udisks_, &mkfs_})
        if (way)
            connect(way, &VolumeFormat::Done, this, &FormatRun::WayDone);
}

void FormatRun::Stage(const QString& text) {
    if (!progress_)
        return;
    // The first stage opens the progress; each later one closes the stage before it. A good run
    // tells four: format, FAT16 complete, file setting, format complete. A refused one tells two.
    if (stageOpen_)
        progress_->FinishFile(0);
    else
        progress_->Begin(FormatStageCount, 0);
    stageOpen_ = true;
    progress_->StartFile(text);
}

void FormatRun::Start() {
    Stage(FormatStageText(asked_.drive.name));
    const QString refusal =
        FormatRefusal(FindFormatTarget(drives_, asked_.drive.name, mountInfo_), asked_);
    if (!refusal.isEmpty()) {
        End(false, refusal);
        return;
    }
    // Started once and not again when the commands take over, so both ways share the one limit.
    limit_.start(timeLimitMs_);
    touched_ = true;
    // Set before the way starts: WayDone compares it with the sender, and a Done sent from within
    // Start must already match.
    running_ = udisks_ ? udisks_ : &mkfs_;
    running_->Start(asked_, asked_.drive.label);
}

void FormatRun::WayDone(const FormatOutcome& outcome) {
    // A way given up on may still answer later; its outcome must not change a run that has ended
    // or moved on.
    if (ended_ || sender() != running_)
        return;
    // The commands are the last resort: NotManaged from them falls through and ends the run as a
    // failure.
    if (outcome.result == FormatOutcome::NotManaged && running_ != &mkfs_) {
        running_ = &mkfs_;
        mkfs_.Start(asked_, asked_.drive.label);
        return;
    }
    limit_.stop();
    running_ = nullptr;
    if (outcome.result != FormatOutcome::Formatted) {
        End(false, outcome.error.isEmpty() ? QStringLiteral("the card cannot be formatted here")
                                           : outcome.error);
        return;
    }
    const QString at = outcome.mountPoint.isEmpty() ? asked_.drive.name : outcome.mountPoint;
    bool readable = true;
    QString failure = FormattedVolumeFailure(asked_.drive.source, &readable);
    if (!readable) {
        // What the drive list tells of the volume back at its mount point then decides.
        const std::optional<DriveInfo> back = drives_.FindDrive(at);
        if (!back)
            failure = QStringLiteral("the card did not come back at ") + at;
        else if (!IsFatDrive(*back) || !IsCardSizeDrive(*back))
            failure = QStringLiteral("the card came back as no card: ") + CandidateFailure(*back);
        else
            failure.clear();
    }
    if (!failure.isEmpty()) {
        End(false, failure);
        return;
    }
    Stage(QString::fromLatin1(FatCompleteStage));
    // A moment for each stage, so that the window shows it before the next one replaces it.
    QTimer::singleShot(stagePauseMs_, this, [this, at] {
        Stage(QString::fromLatin1(FileSettingStage));
        // A missing rewrite counts as a failure, and a failed one ends without a detail. With this
        // as context, neither timer fires once the run is destroyed.
        QTimer::singleShot(stagePauseMs_, this, [this, at] { End(rewrite_ && rewrite_(at)); });
    });
}

void FormatRun::TimedOut() {
    if (running_)
        running_->Abandon();
    running_ = nullptr;
    End(false, QStringLiteral("the format did not end within %1 s").arg(timeLimitMs_ / 1000.0));
}

void FormatRun::End(bool succeeded, const QString& detail) {
    if (ended_)
        return;
    // The first end wins. The results are stored before the signals go out, so that a slot asking
    // Succeeded or Detail gets the final answer.
    ended_ = true;
    succeeded_ = succeeded;
    detail_ = detail;
    Stage(QString::fromLatin1(succeeded ? FormatCompleteStage : FormatErrorStage));
    if (progress_)
        progress_->FinishFile(0);
    stageOpen_ = false;
    if (!detail.isEmpty())
        emit DetailChanged(detail);
    emit Finished(succeeded);
}

} // namespace kr471
