#pragma once

#include "card/format_target.h"

#include <QObject>
#include <QString>

namespace kr471 {

// How a way of formatting ended.
struct FormatOutcome {
    enum Result {
        Formatted,  // erased, FAT made and mounted again at mountPoint
        Failed,     // error says what failed, with the platform's or the command's text
        NotManaged, // this way cannot format the volume; nothing was touched
    };
    Result result = Failed;
    QString mountPoint;
    QString error;
};

// One way of erasing a card volume and giving it a FAT16 file system with a label, mounted
// again at the end. Everything runs from the event loop: the window keeps answering.
class VolumeFormat : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Done follows exactly once, unless Abandon() comes first.
    virtual void Start(const FormatTarget& target, const QString& label) = 0;
    // The wait has run out: stop what can be stopped, and mount the card again where this way
    // took it off and no format followed; no Done follows.
    virtual void Abandon() = 0;

signals:
    void Done(const kr471::FormatOutcome& outcome);
};

} // namespace kr471
