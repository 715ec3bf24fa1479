#pragma once

#include "card/volume_format.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace kr471 {

// How one command of the format ended.
struct ProcessEnd {
    bool ok = false; // ran and exited with 0
    QString text;    // what it wrote, or how it ended; "" when ok
};

// What becomes of a command that is given up on.
enum class OnGiveUp {
    Kill,   // it is killed: its work must not go on (mkfs.fat)
    LetRun, // it ends by itself (an unmount or a mount half done)
};

// Runs command (program and arguments; the program found on PATH and in the system folders),
// its input empty, and returns when it has ended. Once the waits are over first it answers
// nullopt at once: a thread of its own kills the command or lets it run, as onGiveUp says, and
// once the command has really ended runs afterwards (unless null) with how it ended; a process
// caught inside a volume that does not answer can take its time.
std::optional<ProcessEnd> RunFormatProcess(const QStringList& command, const FormatWaits& waits,
                                           std::function<void(const ProcessEnd&)> afterwards = {},
                                           OnGiveUp onGiveUp = OnGiveUp::LetRun);

// Starts command and leaves it to run unseen.
void StartFormatProcess(const QStringList& command);

} // namespace kr471
