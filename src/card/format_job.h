#pragma once

#include "card/format_target.h"
#include "card/volume_format.h"
#include "platform/job.h"

#include <QString>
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

// What the detail says when the user stopped the format.
inline const char* const FormatStoppedDetail = "the format was stopped before its end";

// Writes the blank setting file onto the card back at mountPoint, on the job's thread; true when
// it was written. The progress passes on only the wish to stop and a volume that does not answer.
using FormatRewrite =
    std::function<bool(const QString& mountPoint, JobProgress& progress, Prompter& prompter)>;

// One format of the card the user was asked about, as plain code on the job's thread: the
// volume looked at again, the disk service first and the format commands where it cannot, a
// time limit over both, the card that came back checked (its boot sector, and that it is the
// card formatted and no other), then the blank setting file. Each stage text is told to the
// progress as the file now; a stop is looked for between the stages and ends every wait.
class FormatJob : public Job {
public:
    // drives, ways and what rewrite uses outlive the job: a look at a volume that does not
    // answer is left behind when the job stops, and ends unseen.
    FormatJob(DriveList& drives, FormatTarget asked, FormatWays& ways, FormatRewrite rewrite,
              int timeLimitMs = FormatTimeLimitMs,
              QString mountInfo = QString::fromLatin1(MountInfoPath));

    // The moment each stage stays before the next replaces it, for a window to show it; none
    // where the stages are printed.
    void SetStagePause(int ms) { stagePauseMs_ = ms; }

    QString Title() const override { return QStringLiteral("Format"); }
    bool CanStop() const override { return true; }
    void Run(JobProgress& progress, Prompter& prompter) override;

    // A way of formatting was started: the card may have been erased.
    bool Touched() const { return touched_; }
    bool Succeeded() const { return succeeded_; }
    // Why the format failed: the platform's or the command's own text; "" when it did not.
    QString Detail() const { return detail_; }

private:
    void Stage(const QString& text);
    void End(bool succeeded, const QString& detail = {});

    DriveList& drives_;
    FormatTarget asked_;
    FormatWays& ways_;
    FormatRewrite rewrite_;
    int timeLimitMs_;
    QString mountInfo_;
    int stagePauseMs_ = StagePauseMs;
    JobProgress* progress_ = nullptr;
    bool stageOpen_ = false;
    bool touched_ = false;
    bool succeeded_ = false;
    QString detail_;
};

} // namespace kr471
