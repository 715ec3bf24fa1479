#pragma once

namespace kr471 {

class CardDrives;
class CardTimers;
class Document;
class FileSystem;
class FormatWays;
class PrintHost;
class Prompter;

// What the project editor does to the main window that holds it: the project menus, the
// toolbar's save and print buttons, the project name dialog and the save command.
class EditorHost {
public:
    virtual ~EditorHost() = default;
    // mnuSave, mnuSave_as, mnuPrint and mnuWrite.
    virtual void ShowProjectMenus(bool shown) = 0;
    // Toolbar buttons 3 and 4 ("save" and "print").
    virtual void EnableProjectButtons(bool enabled) = 0;
    // frmPjName, modally; it leaves the chosen name in CurrentSetting ("" when cancelled).
    virtual void AskProjectName() = 0;
    // Save to the setting file, or through the save dialog when the project has none.
    virtual void SaveCommand() = 0;
    // The card write of the Card Write button and the File menu: its question, then the write.
    virtual void CardWriteCommand() = 0;
};

// What the project editor and its tabs work with, handed down from where the application builds
// it; all of it outlives the editor.
struct EditorServices {
    Document& doc;
    Prompter& prompter;
    FileSystem& fs;
    EditorHost& host;
    // The card slot, and the drive list under it that the folder pickers and the format read.
    CardDrives& cards;
    // The card timers the format keeps still; the Card Edit tab adds its own.
    CardTimers& timers;
    // The ways the format erases a card (the disk service, the format commands).
    FormatWays& formatWays;
    // The print dialog for the program windows; nullptr: they do not print.
    PrintHost* print = nullptr;
};

} // namespace kr471
