#pragma once

#include "card/format_target.h"
#include "card/volume_format.h"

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

// One format of the card the user was asked about, from the last look at the volume to the
// blank setting file: the disk service first, the format commands where it cannot, a time
// limit over both, the boot sector read back, then the rewrite. It reports stages as it goes.
class FormatRun : public QObject {
    Q_OBJECT
public:
    // udisks may be null (no disk service). rewrite gets the mount point the card came back
    // at and answers whether the blank setting file was written.
    FormatRun(DriveList& drives, FormatTarget asked, VolumeFormat* udisks, VolumeFormat& mkfs,
              std::function<bool(const QString& mountPoint)> rewrite,
              int timeLimitMs = FormatTimeLimitMs,
              QString mountInfo = QString::fromLatin1(MountInfoPath), QObject* parent = nullptr);

    void Start();
    bool Ended() const { return ended_; }
    bool Succeeded() const { return succeeded_; }
    QString Detail() const { return detail_; }

signals:
    void Stage(const QString& text);
    // Why the format failed: the platform's or the command's own text.
    void DetailChanged(const QString& text);
    void Finished(bool succeeded);

private:
    void WayDone(const FormatOutcome& outcome);
    void TimedOut();
    void End(bool succeeded, const QString& detail = {});

    DriveList& drives_;
    FormatTarget asked_;
    VolumeFormat* udisks_;
    VolumeFormat& mkfs_;
    VolumeFormat* running_ = nullptr;
    std::function<bool(const QString&)> rewrite_;
    int timeLimitMs_;
    QString mountInfo_;
    QTimer limit_;
    bool ended_ = false;
    bool succeeded_ = false;
    QString detail_;
};

} // namespace kr471
