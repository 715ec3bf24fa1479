#pragma once

#include "card/card_drives.h"
#include "card/card_timers.h"
#include "card/format_ways.h"
#include "card/mkfs_format.h"
#include "editor/editor_host.h"
#include "helpers/fake_drive_list.h"

namespace kr471::test {

// What a project editor in a test is built with besides the document, the prompter, the files
// and its host: a made-up drive list under the card slot, the card timers, and no disk service (a
// format goes to the format commands).
struct EditorParts {
    explicit EditorParts(Document& doc) : cards(doc, drives) {}

    EditorServices Services(Document& doc, Prompter& prompter, FileSystem& fs, EditorHost& host,
                            PrintHost* print = nullptr) {
        return {doc, prompter, fs, host, cards, timers, formatWays, print};
    }

    FakeDriveList drives;
    CardDrives cards;
    CardTimers timers;
    MkfsFormat mkfs;
    ChosenFormatWays formatWays{nullptr, mkfs};
};

} // namespace kr471::test
