#pragma once

namespace kr471 {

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

} // namespace kr471
