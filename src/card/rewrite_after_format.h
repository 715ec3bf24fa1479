#pragma once

#include <functional>

namespace kr471 {

class CardWriter;
class Document;
class Job;

// Runs a job and returns once it has ended: through the job runner for a window, on the calling
// thread for the command line and tests.
using RunJob = std::function<void(Job& job)>;

// Writes a blank setting file (and the test tone when surveillance is on) onto the freshly
// formatted card in CardSlot: 128 slots, as the window does, or 512 where asked. The write is
// made from the blank setting, and the open document is whole again before the card is written:
// WorkSetting is not touched at all. True when the card write ran to its end.
bool RewriteAfterFormat(Document& doc, CardWriter& writer, const RunJob& run, int slotCount = 128);

} // namespace kr471
