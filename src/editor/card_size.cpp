/*
 * Switches the document between 512 and 128 sentence slots, keeping the edited and applied copies
 * in step. The question whether slots would be lost is separate: SetCardSize128 empties them
 * without asking, so the caller asks first.
 */
#include "editor/card_size.h"

#include "data/document.h"

namespace kr471 {

namespace {

// Also the index of the first slot to drop, since index 128 is slot 129.
constexpr std::size_t SmallCardSlots = 128;

} // namespace

bool UsesSlotsBeyond128(const Document& doc) {
    const auto& table = doc.CurrentSetting.Slots;
    for (std::size_t i = SmallCardSlots; i < table.size(); ++i)
        if (!table[i].FileName.isEmpty())
            return true;
    return false;
}

void SetCardSize512(Document& doc) {
    doc.WorkSetting.Card.Attribute |= CardAttr512Slots;
    // The whole attribute is copied, so the applied copy takes over the edited copy's other bits
    // too.
    doc.CurrentSetting.Card.Attribute = doc.WorkSetting.Card.Attribute;
}

void SetCardSize128(Document& doc) {
    for (SettingData* copy : {&doc.WorkSetting, &doc.CurrentSetting})
        for (std::size_t i = SmallCardSlots; i < copy->Slots.size(); ++i) {
            SentenceSlot& slot = copy->Slots[i];
            slot.Control.clear();
            slot.FileName.clear();
            slot.SentenceNo = 0;
        }
    doc.WorkSetting.Card.Attribute &= ~CardAttr512Slots;
    doc.CurrentSetting.Card.Attribute = doc.WorkSetting.Card.Attribute;
}

} // namespace kr471
