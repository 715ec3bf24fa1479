#pragma once

namespace kr471 {

class CardWriter;
class Document;

// Writes a blank setting file (and the test tone when surveillance is on) onto the freshly
// formatted card in CardSlot. The open document is put back exactly as it was afterwards;
// WorkSetting is not touched at all. True when the card write ran to its end.
bool RewriteAfterFormat(Document& doc, CardWriter& writer);

} // namespace kr471
