#pragma once

#include "card/format_target.h"
#include "card/volume_format.h"
#include "platform/job.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace kr471 {

class DriveList;

// The stage texts of the format window, in order.
QString FormatStageText(const QString& cardSlot);
inline const char* const FatCompleteStage = " FAT16 format complete";
inline const char* const FileSettingStage = " KR-471 file setting";
inline const char* const FormatCompleteStage = " KR-471 format complete";
inline const char* const FormatErrorStage = " KR-471 format error";

// Two minutes: a card of 128 MiB is formatted in seconds, and polkit's password question
// stays open long enough to be answered.
constexpr int FormatTimeLimitMs = 2 * 60 * 1000;
constexpr int StagePauseMs = 300;

// The stages a format goes through, each told as the file now.
constexpr int FormatStageCount = 4;

// One format of the card the user was asked about, from the last look at the volume to the
// blank setting file: the disk service first, the format commands where it cannot, a time
// limit over both, the boot sector read back, then the rewrite. Each stage text is told to the
// progress as the file now. It all runs from the event loop of the thread it lives on, which
// never waits for the card meanwhile.
class FormatRun : public QObject {
    Q_OBJECT
public:
    // udisks may be null (no disk service). rewrite gets the mount point the card came back
    // at and answers whether the blank setting file was written.
    FormatRun(DriveList& drives, FormatTarget asked, VolumeFormat* udisks, VolumeFormat& mkfs,
              std::function<bool(const QString& mountPoint)> rewrite,
              int timeLimitMs = FormatTimeLimitMs,
              QString mountInfo = QString::fromLatin1(MountInfoPath), QObject* parent = nullptr);

    // Told of every stage from Start on; none when nullptr. It is not owned.
    void SetProgress(JobProgress* progress) { progress_ = progress; }
    JobProgress* Progress() const { return progress_; }
    // The moment each stage stays before the next replaces it, for a window to show it; none
    // where the stages are printed.
    void SetStagePause(int ms) { stagePauseMs_ = ms; }

    void Start();
    bool Ended() const { return ended_; }
    // A way of formatting was started: the card may have been erased.
    bool Touched() const { return touched_; }
    bool Succeeded() const { return succeeded_; }
    QString Detail() const { return detail_; }

signals:
    // Why the format failed: the platform's or the command's own text.
    void DetailChanged(const QString& text);
    void Finished(bool succeeded);

private:
    void WayDone(const FormatOutcome& outcome);
    void TimedOut();
    void End(bool succeeded, const QString& detail = {});
    void Stage(const QString& text);

    DriveList& drives_;
    FormatTarget asked_;
    VolumeFormat* udisks_;
    VolumeFormat& mkfs_;
    VolumeFormat* running_ = nullptr;
    std::function<bool(const QString&)> rewrite_;
    int timeLimitMs_;
    QString mountInfo_;
    QTimer limit_;
    JobProgress* progress_ = nullptr;
    int stagePauseMs_ = StagePauseMs;
    bool stageOpen_ = false;
    bool touched_ = false;
    bool ended_ = false;
    bool succeeded_ = false;
    QString detail_;
};

} // namespace kr471
