#pragma once

namespace kr471 {

class CardWriter;
class Document;

// Writes a blank setting file (and the test tone when surveillance is on) onto the freshly
// formatted card in CardSlot: 128 slots, as the window does, or 512 where asked. The open
// document is put back exactly as it was afterwards; WorkSetting is not touched at all. True
// when the card write ran to its end.
bool RewriteAfterFormat(Document& doc, CardWriter& writer, int slotCount = 128);

} // namespace kr471
