#pragma once

#include "card/card_plan.h"
#include "platform/job.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

namespace kr471 {

class FileSystem;
class PartFile;

// The sizes a card image may have: FAT16 needs room for its clusters, and a card holds at most
// 128 MiB.
constexpr int CardImageSmallestMib = 16;
constexpr int CardImageLargestMib = 128;
constexpr int CardImageDefaultMib = 64;
inline const char* const CardImageDefaultLabel = "KR471";

// Why a FAT volume label cannot be this text, or "" when it can (upper case, at most 11
// characters of those FAT allows in a label).
QString CardLabelProblem(const QString& label);

// The title of the image's progress window, and what it says when the image is made.
inline const char* const CardImageTitle = "Export card image";
inline const char* const CardImageDoneText = "Card image is complete";

// Makes a FAT16 image file of a card that holds exactly what a card write of the applied
// document puts on a fresh card, for an image writer to copy onto cards. The image is made by
// mkfs.fat and filled by mtools (one mcopy for the root, one for CONTENTS), without mounting
// anything; it is a part file of FileSystem's beside the target that takes its name only once
// it is whole and on the disk, so a failed, stopped or killed export leaves no image behind.
class CardImageJob : public Job {
public:
    // source: what the write takes from the document (SourceOfCardWrite).
    CardImageJob(CardSource source, FileSystem& fs, QString image, int mib = CardImageDefaultMib,
                 QString label = QString::fromLatin1(CardImageDefaultLabel));

    QString Title() const override { return QString::fromLatin1(CardImageTitle); }
    bool CanStop() const override { return true; }
    // Failures are told through the prompter with the system's or the tool's own words.
    void Run(JobProgress& progress, Prompter& prompter) override;

    // The image is made and named.
    bool Made() const { return made_; }
    bool Stopped() const { return stopped_; }
    // Whether a file already named so is replaced only once the user says Yes (a typed name);
    // a No ends the job as stopped.
    void AskBeforeReplacing(bool ask) { askReplace_ = ask; }
    // What went onto the image, and what the table names that did not.
    const CardContents& Contents() const { return contents_; }

    // The programs used; found on the path or in the system folders.
    struct Programs {
        QString mkfs = QStringLiteral("mkfs.fat");
        QString mcopy = QStringLiteral("mcopy");
    };
    void SetPrograms(Programs programs) { programs_ = std::move(programs); }

private:
    struct Staged;
    bool Fill(PartFile& part, const Staged& staged, JobProgress& progress, Prompter& prompter);
    // Runs one program; "" when it ended well, else its own words (or why it did not start or
    // was given up). Each line it prints goes to onLine, which answers false to stop it;
    // whileRunning is called between looks at it.
    QString RunProgram(const QString& program, const QStringList& args, int quietLimitMs,
                       JobProgress& progress, const std::function<bool(const QString&)>& onLine,
                       const std::function<void()>& whileRunning = {});

    CardSource source_;
    FileSystem& fs_;
    QString image_;
    int mib_;
    QString label_;
    Programs programs_;
    QProcessEnvironment environment_;
    CardContents contents_;
    bool made_ = false;
    bool stopped_ = false;
    bool askReplace_ = false;
};

} // namespace kr471
