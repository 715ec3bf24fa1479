#pragma once

#include "card/format_target.h"

#include <QObject>
#include <QString>
#include <functional>

namespace kr471 {

class Document;
class DriveList;
class Prompter;

inline const char* const FormatErrorEndText = "KR471 Format error end!";

// "Format start drive: " and the whole mount point.
QString FormatStartQuestion(const QString& cardSlot);

// The card timers that must keep still while a card is formatted: the main window's and the
// project editor's. Stop comes before the question; Start once it was declined or the format
// window has closed.
struct FormatTimers {
    std::function<void()> Stop;
    std::function<void()> Start;
};

// The format's Start button: the checks on CardSlot, the question, and the format window.
class CardFormat {
public:
    // Shows the format window for the volume, modally; false when the format could not start.
    using FormatCard = std::function<bool(const FormatTarget& target)>;

    // drives: for a window, the drives as the last listing found them, so that the checks
    // before the question ask no volume; the format looks at the card itself again, off the
    // window's thread, before it erases anything.
    CardFormat(Document& doc, DriveList& drives, Prompter& prompter, FormatTimers timers,
               FormatCard formatCard, QString mountInfo = QString::fromLatin1(MountInfoPath));

    void cmdTCaFormat_Click();

private:
    Document& doc_;
    DriveList& drives_;
    Prompter& prompter_;
    FormatTimers timers_;
    FormatCard formatCard_;
    QString mountInfo_;
};

} // namespace kr471
