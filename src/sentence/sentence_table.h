#pragma once

#include "platform/file_system.h"
#include "sentence/sentence_files.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace kr471 {

class Document;
class DriveList;
class FileSystem;
class Prompter;

// What the sentence table editor does, without its widgets: the slot boxes' texts, which box has
// the focus, and what each command and each move of the focus does to the sentence table of
// WorkSetting. The window shows what this holds and forwards the user's events to it.
//
// The focus is part of the behaviour: a box is committed whenever the focus leaves it, also when
// a command moves the focus itself (Move forward, All file, a drop, Enter), so the moves are made
// here, in the order the commands make them.
class SentenceTable {
public:
    // The window's part when a committed box is refused: put the focus back into box `index`
    // at once (before the message), so that the box the user was going to never gets it.
    using FocusBack = std::function<void(int index)>;
    // Chooses a folder starting from `initial`; answers the picked folder without its last "/"
    // (the picker's PickedFolder).
    using PickFolder = std::function<QString(const QString& initial)>;

    SentenceTable(Document& doc, FileSystem& fs, Prompter& prompter, DriveList& drives);

    void SetFocusBack(FocusBack focusBack) { focusBack_ = std::move(focusBack); }
    // How the file work of the commands runs: through the window's JobRunner.
    void SetRunJob(RunJob run);

    // 128 or 512, from the card attribute of WorkSetting when the table was made.
    int SlotCount() const { return slotCount_; }
    QString BoxText(int index) const { return boxes_[std::size_t(index)]; }
    int CurrentSlot() const { return currentSlot_; }
    // The box that has the focus, or -1 while a button or another control has it.
    int Focus() const { return focus_; }
    bool ApplyEnabled() const { return applyEnabled_; }
    QString PathLabel() const;
    SentenceFiles& Files() { return files_; }
    const SentenceFiles& Files() const { return files_; }

    // The user's events.
    void BoxTextChanged(int index, const QString& text);
    void FocusBox(int index); // box `index` gets the focus; the box that had it is committed
    void LeaveBox(int index); // the focus goes from box `index` to a control that is no box
    void EnterKey(int index);
    void Scroll(int column); // the scroll bar's value: the focus goes to the column's top box
    void Drop(int index, const QString& path);

    // The commands.
    void Delete();
    void Insert();
    void MoveForward();
    void AllFile();
    void PathSet(const PickFolder& pick);
    void Apply();
    // The closing steps; false when the user keeps the dialog open. showMissing is called when
    // a file of a used slot is not in the project folder.
    bool Close(const std::function<void()>& showMissing);

    // Checks box `index` and stores it: false when refused (the slot is then cleared).
    bool CommitSlot(int index);

private:
    void SetBox(int index, const QString& text);
    void ClearSlot(int index);
    void SetControl(int index); // control string and sentence number from the box
    QString SentenceFolder() const;
    // Lists the sentence folder as the hidden file list does, off the window's thread.
    FsValue<QStringList> ListSentenceFolder();

    Document& doc_;
    FileSystem& fs_;
    Prompter& prompter_;
    DriveList& drives_;
    SentenceFiles files_;
    FocusBack focusBack_;
    RunJob runJob_;
    int slotCount_;
    std::vector<QString> boxes_;
    int currentSlot_ = 0;
    int focus_ = -1;
    bool applyEnabled_ = false;
};

// "Path :" and the folder, cut to its first 35 characters and "..." past 38 characters.
QString SentencePathLabel(const QString& folder);
// The name a dropped file's path gives: the text after its last "/" among the path's last 13
// characters; nullopt when the name would be longer than 12 characters or is empty.
std::optional<QString> DroppedFileName(const QString& path);
// Whether the last four characters are ".MP2" in any letter case.
bool HasMp2Extension(const QString& name);
// A name the table can hold: 5 to 12 characters ending in ".MP2" in any letter case.
bool IsSentenceFileName(const QString& name);
// The mount point of the volume that holds folder, from the drive list; "/" when none does.
QString DriveRootOf(DriveList& drives, const QString& folder);
// How long a window waits for a folder it only looks at (whether it can be read) before it takes
// it for one that does not answer: the drive list's time limit.
int FolderAnswerLimitMs();

} // namespace kr471
