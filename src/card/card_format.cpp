/*
 * Carries out a press of the format button: checks the drive CardSlot names, stops the card
 * timers, asks the user and hands the volume to the format window. A drive that is missing or of
 * another type ends it silently, while one that is not ready gives the error text.
 */
#include "card/card_format.h"

#include "data/document.h"
#include "platform/prompter.h"

namespace kr471 {

QString FormatStartQuestion(const QString& cardSlot) {
    return QStringLiteral("Format start drive: ") + cardSlot;
}

CardFormat::CardFormat(Document& doc, DriveList& drives, Prompter& prompter, FormatTimers timers,
                       FormatCard formatCard, QString mountInfo)
    : doc_(doc), drives_(drives), prompter_(prompter), timers_(std::move(timers)),
      formatCard_(std::move(formatCard)), mountInfo_(std::move(mountInfo)) {}

void CardFormat::cmdTCaFormat_Click() {
    const QString slot = doc_.CardSlot;
    const std::optional<DriveInfo> drive = drives_.FindDrive(slot);
    if (!drive)
        return;
    if (!drive->ready) {
        prompter_.Message(QString::fromLatin1(FormatErrorEndText));
        return;
    }
    if (drive->type != DriveType::Removable && drive->type != DriveType::Fixed)
        return;

    // Stopped only after the checks, so the early returns above leave no timer to start again.
    if (timers_.Stop)
        timers_.Stop();
    // The volume as the user sees it when answering: the format later touches only this one.
    const std::optional<FormatTarget> asked = FindFormatTarget(drives_, slot, mountInfo_);
    // Cancel ends the condition at once, so neither format nor error text follows.
    if (prompter_.Ask(PromptId::FormatStart, FormatStartQuestion(slot), PromptButtons::OkCancel) ==
            PromptAnswer::Ok &&
        (!asked || !formatCard_ || !formatCard_(*asked)))
        prompter_.Message(QString::fromLatin1(FormatErrorEndText));
    if (timers_.Start)
        timers_.Start();
}

} // namespace kr471
