#pragma once

#include "card/card_drives.h"
#include "card/card_timers.h"
#include "editor/editor_host.h"
#include "helpers/fake_drive_list.h"

namespace kr471::test {

// What a project editor in a test is built with besides the document, the prompter, the files
// and its host: a made-up drive list under the card slot, the card timers, and no disk service.
struct EditorParts {
    explicit EditorParts(Document& doc) : cards(doc, drives) {}

    EditorServices Services(Document& doc, Prompter& prompter, FileSystem& fs, EditorHost& host,
                            PrintHost* print = nullptr) {
        return {doc,   prompter, fs,    host,
                cards, timers,   print, [] { return QDBusConnection(QStringLiteral("none")); }};
    }

    FakeDriveList drives;
    CardDrives cards;
    CardTimers timers;
};

} // namespace kr471::test
