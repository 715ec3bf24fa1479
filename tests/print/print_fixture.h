/*
 * Builds the small in-memory document that the page and dialog tests print, with a fixed project
 * name, creator and path to look for.
 */
#pragma once

#include "data/document.h"

#include <QString>
#include <memory>

namespace kr471::test {

// A document whose applied copy holds what the pages print.
inline std::unique_ptr<Document> PrintDocument(const QString& folder, bool slots512) {
    auto doc = std::make_unique<Document>(folder);
    doc->NewSetting();
    SettingData& d = doc->CurrentSetting;
    // Both branches write the bit, so the result does not depend on what NewSetting leaves in it.
    if (slots512)
        d.Card.Attribute |= CardAttr512Slots;
    else
        d.Card.Attribute &= ~CardAttr512Slots;
    d.Project.Name = QStringLiteral("Station");
    d.Project.Creator = QStringLiteral("Alice");
    doc->SettingFilePath = QStringLiteral("/home/alice/kr471/Station/station.stf");
    return doc;
}

} // namespace kr471::test
