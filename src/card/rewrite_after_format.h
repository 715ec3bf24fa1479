#pragma once

#include <QString>
#include <functional>

namespace kr471 {

class CardWriter;
class Document;
class JobProgress;
class Prompter;

// Runs call where the document lives and returns once it has: the window's thread for a
// window's format, the calling thread for the command line and tests.
using OnDocumentThread = std::function<void(const std::function<void()>& call)>;

// Writes a blank setting file (and the test tone when surveillance is on) onto the freshly
// formatted card back at mountPoint, which becomes CardSlot: 128 slots, as the window does, or
// 512 where asked. Called on the format's thread: the card write takes the blank setting on the
// document's thread, where the open document is whole again at once (WorkSetting is not touched
// at all), and writes the card here. True when the card write ran to its end.
bool RewriteAfterFormat(Document& doc, CardWriter& writer, const QString& mountPoint,
                        JobProgress& progress, Prompter& prompter,
                        const OnDocumentThread& onDocument, int slotCount = 128);

} // namespace kr471
