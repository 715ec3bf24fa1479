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

// Runs command (program and arguments; the program found on PATH and in the system folders),
// its input empty, and returns when it has ended. Once the waits are over first it answers
// nullopt at once: the command is killed by a thread of its own, which then runs afterwards
// (unless null) once the command has really ended; a process caught inside a volume that does
// not answer can take its time.
std::optional<ProcessEnd> RunFormatProcess(const QStringList& command, const FormatWaits& waits,
                                           std::function<void()> afterwards = {});

// Starts command and leaves it to run unseen.
void StartFormatProcess(const QStringList& command);

} // namespace kr471
