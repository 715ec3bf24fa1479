#pragma once

namespace kr471 {

class Document;

// The card size of the document: 512 or 128 sentence slots, the bit 0x40 of the card attribute.

// Whether a slot beyond the first 128 names a file in the applied copy: going down to 128 slots
// drops them, so the user is asked first.
bool UsesSlotsBeyond128(const Document& doc);
// Sets the 512-slot bit in the edited copy and gives the applied copy the same attribute.
void SetCardSize512(Document& doc);
// Empties slots 129 to 512 in both copies, clears the 512-slot bit in the edited copy and gives
// the applied copy the same attribute.
void SetCardSize128(Document& doc);

} // namespace kr471
