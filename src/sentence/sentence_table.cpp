/*
 * Holds the state of the sentence table editor and carries out its commands. A typed text goes
 * through BoxTextChanged into boxes_ only; it reaches the slot of WorkSetting when the focus
 * leaves the box and CommitSlot checks it, stores it in upper case and copies the file to the work
 * folder. Commands that move the focus through FocusBox thereby commit the box left behind, so the
 * order of their steps matters. Delete and Insert also shift slots directly, without copying
 * files. Apply and Close then settle the edits as a whole, and both work with slots, not with box
 * texts.
 */
#include "sentence/sentence_table.h"

#include "data/document.h"
#include "data/fixed_texts.h"
#include "data/text_checks.h"
#include "platform/code_page.h"
#include "platform/drive_list.h"
#include "platform/file_system.h"
#include "platform/linux_drive_list.h"
#include "platform/prompter.h"
#include "sentence/frm_file_list.h"

namespace kr471 {

namespace {

// The number counts from 1 and is padded to three digits: index 0 gives "A001", index 127 gives
// "A128".
QString ControlText(int index) {
    return QStringLiteral("A%1").arg(index + 1, 3, 10, QChar(u'0'));
}

} // namespace

// "Path :" takes 6 characters, so a folder of up to 32 is shown whole. One of 33 makes 39
// characters and is cut to 35 plus the dots, again 38, which leaves the first 29 characters of the
// folder.
QString SentencePathLabel(const QString& folder) {
    const QString text = QStringLiteral("Path :") + folder;
    return text.size() > 38 ? text.left(35) + QStringLiteral("...") : text;
}

std::optional<QString> DroppedFileName(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    // For "/music/ABCDEFGH.MP2" the length is 19 and the last "/" is at 6, which is not below 19 -
    // 13, so the 12-character name passes. One more character makes it 6 < 7 and the path is
    // refused. A bare name of up to 12 characters passes as well, with slash at -1.
    if (slash < path.size() - 13)
        return std::nullopt;
    const QString name = path.mid(slash + 1);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

bool HasMp2Extension(const QString& name) {
    return name.right(4).compare(QLatin1String(".MP2"), Qt::CaseInsensitive) == 0;
}

bool IsSentenceFileName(const QString& name) {
    // The lower bound of 5 asks for at least one character before the extension.
    return name.size() >= 5 && name.size() <= 12 && HasMp2Extension(name);
}

QString DriveRootOf(DriveList& drives, const QString& folder) {
    QString best = QStringLiteral("/");
    for (const DriveInfo& d : drives.ListDrives()) {
        // The "/" is added before comparing so that a volume at "/media/usb" does not claim
        // "/media/usb2/x". A folder equal to the mount point has no such "/" and is compared by
        // itself. Among nested volumes the longest mount point wins, whatever the order of the
        // list.
        const QString root = d.name.endsWith(u'/') ? d.name : d.name + u'/';
        if ((folder.startsWith(root) || folder == d.name) && d.name.size() > best.size())
            best = d.name;
    }
    return best;
}

int FolderAnswerLimitMs() {
    return LinuxDriveList::AnswerLimitMs;
}

SentenceTable::SentenceTable(Document& doc, FileSystem& fs, Prompter& prompter, DriveList& drives)
    : doc_(doc), fs_(fs), prompter_(prompter), drives_(drives), files_(doc, fs, prompter),
      runJob_(RunHere(prompter)), slotCount_(doc.WorkSetting.SlotCountUsed()),
      boxes_(std::size_t(slotCount_)) {
    // The boxes are filled directly, not through SetBox, so loading the table neither checks the
    // names nor enables Apply.
    for (int i = 0; i < slotCount_; ++i)
        boxes_[std::size_t(i)] = doc_.WorkSetting.Slots[std::size_t(i)].FileName;
    FocusBox(0);
}

QString SentenceTable::PathLabel() const {
    return SentencePathLabel(doc_.SentenceFolder);
}

QString SentenceTable::SentenceFolder() const {
    return doc_.SentenceFolder;
}

// Both this class and files_ start jobs, so both need the same runner.
void SentenceTable::SetRunJob(RunJob run) {
    runJob_ = run;
    files_.SetRunJob(std::move(run));
}

FsValue<QStringList> SentenceTable::ListSentenceFolder() {
    // It starts as a failure, so a job that ends without running its work is not mistaken for an
    // empty folder.
    FsValue<QStringList> listed = FsValue<QStringList>::Failed({});
    FileWorkJob job(fs_, QStringLiteral("Sentence file"),
                    [&listed, folder = SentenceFolder()](FileSystem& fs, Prompter&) {
                        frmFileList list(fs);
                        const FsResult done = list.SetFolder(folder);
                        listed = done ? FsValue<QStringList>::Done(list.Names())
                                      : FsValue<QStringList>::Failed(done.ErrorText);
                    });
    runJob_(job);
    return listed;
}

void SentenceTable::SetBox(int index, const QString& text) {
    QString& box = boxes_[std::size_t(index)];
    // Setting the same text again is no edit: it neither enables Apply nor repeats the check and
    // its message.
    if (box == text)
        return;
    BoxTextChanged(index, text);
}

void SentenceTable::BoxTextChanged(int index, const QString& text) {
    boxes_[std::size_t(index)] = text;
    applyEnabled_ = true;
    // A character the setting file's code page cannot hold would come back from the file as
    // "?", and its sound file would no longer be found.
    if (!IsFileNameText(text) || !IsCodePageText(text)) {
        // The slot itself is cleared when the box is next committed.
        boxes_[std::size_t(index)].clear();
        prompter_.Message(IncorrectValueText());
    }
}

// The slot is emptied before the box, and SetBox enables Apply only if the box still held text.
void SentenceTable::ClearSlot(int index) {
    SentenceSlot& slot = doc_.WorkSetting.Slots[std::size_t(index)];
    slot.FileName.clear();
    slot.Control.clear();
    slot.SentenceNo = 0;
    SetBox(index, QString());
}

// The box decides, not the slot's FileName, so callers must set the box first.
void SentenceTable::SetControl(int index) {
    SentenceSlot& slot = doc_.WorkSetting.Slots[std::size_t(index)];
    const bool used = !boxes_[std::size_t(index)].isEmpty();
    slot.Control = used ? ControlText(index) : QString();
    slot.SentenceNo = used ? index + 1 : 0;
}

bool SentenceTable::CommitSlot(int index) {
    const QString text = boxes_[std::size_t(index)];
    if (text.isEmpty()) {
        ClearSlot(index);
        return true;
    }
    if (!IsSentenceFileName(text)) {
        ClearSlot(index);
        // The focus is recorded before focusBack_ runs. If the window answers by calling FocusBox
        // for this box, that call finds it focused already and commits nothing.
        focus_ = index;
        currentSlot_ = index;
        if (focusBack_)
            focusBack_(index);
        prompter_.Message(IncorrectValueText());
        return false;
    }
    const QString name = text.toUpper();
    SentenceSlot& slot = doc_.WorkSetting.Slots[std::size_t(index)];
    slot.FileName = name;
    slot.Control = ControlText(index);
    slot.SentenceNo = index + 1;
    SetBox(index, name);
    // This runs at each commit, also for a text that did not change. SentenceFolder() must end in
    // "/", as the name is simply appended. Whether the copy succeeds does not alter the result:
    // the name is stored either way.
    files_.CopyToSoundTmp(SentenceFolder() + name);
    return true;
}

void SentenceTable::FocusBox(int index) {
    if (focus_ == index) {
        currentSlot_ = index;
        return;
    }
    if (focus_ >= 0) {
        const int left = focus_;
        // With focus_ at -1 during the commit, a LeaveBox that arrives meanwhile for the same box
        // returns at once and does not commit it twice.
        focus_ = -1;
        if (!CommitSlot(left))
            return; // the focus went back into the refused box
    }
    focus_ = index;
    currentSlot_ = index;
}

// currentSlot_ is kept when the focus goes to a button, so that Delete and Insert still know which
// row they are meant for.
void SentenceTable::LeaveBox(int index) {
    if (index < 0 || focus_ != index)
        return;
    focus_ = -1;
    CommitSlot(index);
}

void SentenceTable::EnterKey(int index) {
    // The way up commits the last box, the way back the one above it. If the last box is refused,
    // the first call leaves the focus there and the second has nothing to do.
    if (index == slotCount_ - 1) {
        // The last box has nowhere to go: the focus goes up and straight back.
        FocusBox(index - 1);
        FocusBox(index);
        return;
    }
    FocusBox(index + 1);
}

void SentenceTable::Scroll(int column) {
    // A column holds 16 boxes, so column 3 leads to box 48. The clamp keeps a column past the end
    // on the last box.
    FocusBox(std::clamp(column * 16, 0, slotCount_ - 1));
}

void SentenceTable::Drop(int index, const QString& path) {
    const std::optional<QString> name = DroppedFileName(path);
    if (!name)
        return;
    SetBox(index, *name);
    FocusBox(index);
    // Refused as a typed name is: the box was emptied, and there is nothing to copy.
    if (boxes_[std::size_t(index)] != *name)
        return;
    // The copy is made from the dropped path itself, which need not lie in the sentence folder.
    // When the box is committed later, CopyToSoundTmp looks in the sentence folder; finding no
    // such file there is no error, and this copy stays.
    files_.CopyToSoundTmp(path);
}

void SentenceTable::Delete() {
    const int c = currentSlot_;
    SetBox(c, QString());
    doc_.WorkSetting.Slots[std::size_t(c)].Control.clear();
    FocusBox(c);
    auto& entries = doc_.WorkSetting.Slots;
    // Each row takes over the one below, from the top down: with A, B, C, D and the current slot
    // at B, the result is A, C, D and an empty row. Names move straight between the slots, so no
    // files are copied, and SetControl numbers each row for its new place.
    for (int i = c; i <= slotCount_ - 2; ++i) {
        entries[std::size_t(i)].FileName = entries[std::size_t(i + 1)].FileName;
        SetBox(i, boxes_[std::size_t(i + 1)]);
        SetBox(i + 1, QString());
        SetControl(i);
    }
    const int last = slotCount_ - 1;
    // The loop ends one row earlier, so the last slot has to be cleared here with its control
    // string and number.
    entries[std::size_t(last)] = SentenceSlot{};
    SetBox(last, QString());
    FocusBox(c);
}

void SentenceTable::Insert() {
    const int c = currentSlot_;
    const int last = slotCount_ - 1;
    // The last row would be pushed out of the table, so a used one refuses the whole command
    // before anything is moved.
    if (!boxes_[std::size_t(last)].isEmpty()) {
        prompter_.Message(QStringLiteral("%1 step is programmed. Can not insert").arg(slotCount_));
        return;
    }
    auto& entries = doc_.WorkSetting.Slots;
    // The loop runs from the bottom up, because each row copies the one above before that one is
    // overwritten. With A, B, C and the current slot at B, the result is A, an empty row, B, C.
    for (int i = last; i >= c; --i) {
        if (i == c) {
            entries[std::size_t(c)].FileName.clear();
            SetBox(c, QString());
        } else {
            entries[std::size_t(i)].FileName = entries[std::size_t(i - 1)].FileName;
            SetBox(i, boxes_[std::size_t(i - 1)]);
        }
        SetControl(i);
    }
    FocusBox(c);
}

void SentenceTable::MoveForward() {
    for (int i = 0; i < slotCount_; ++i) {
        if (!boxes_[std::size_t(i)].isEmpty())
            continue;
        // The next used box below the gap moves up, which keeps the order: A, -, -, D, E first
        // becomes A, D, -, -, E and then A, D, E. If no used box follows, the work is done.
        int j = i + 1;
        while (j < slotCount_ && boxes_[std::size_t(j)].isEmpty())
            ++j;
        if (j == slotCount_)
            break;
        SetBox(i, boxes_[std::size_t(j)]);
        SetBox(j, QString());
        // Going through box j clears its slot; box i is committed when the focus next leaves.
        FocusBox(j);
        FocusBox(i);
    }
}

void SentenceTable::AllFile() {
    const FsValue<QStringList> listed = ListSentenceFolder();
    if (!listed) {
        prompter_.Message(listed.ErrorText, PromptIcon::Information);
        doc_.SentenceFolder = doc_.ProgramFolderSlash();
        return;
    }
    if (listed.Value.isEmpty())
        return;
    QStringList qualifying;
    for (const QString& name : listed.Value)
        if (name.size() <= 12 && HasMp2Extension(name))
            qualifying << name;
    // The limit counts the qualifying files of the folder, not the free slots, and equality is
    // refused too: a table of 128 slots takes at most 127 files.
    if (qualifying.size() >= slotCount_) {
        prompter_.Message(QStringLiteral("Sentence file number error!"));
        return;
    }
    auto& entries = doc_.WorkSetting.Slots;
    for (const QString& name : qualifying) {
        int target = -1;
        // A name already in the table keeps its slot, compared without regard to letter case, so
        // running the command again adds no duplicates.
        for (int i = 0; i < slotCount_ && target < 0; ++i)
            if (entries[std::size_t(i)].FileName.compare(name, Qt::CaseInsensitive) == 0)
                target = i;
        if (target >= 0) {
            entries[std::size_t(target)].FileName = name.toUpper();
            SetBox(target, name);
        } else {
            for (int i = 0; i < slotCount_ && target < 0; ++i)
                if (entries[std::size_t(i)].FileName.isEmpty())
                    target = i;
            if (target < 0)
                continue; // the table is full
            // The slot gets its name at once, ahead of the commit, so that the search for the next
            // file does not take this slot for a free one.
            entries[std::size_t(target)].FileName = name.toUpper();
            SetBox(target, name.toUpper());
        }
        // Moving the focus commits the box filled before this one and so copies its file. The last
        // file is copied when the focus leaves its box.
        FocusBox(target);
    }
}

void SentenceTable::PathSet(const PickFolder& pick) {
    // Only whether the drive answers counts: a drive that does not within the drive list's time
    // limit is taken for one that cannot be read.
    const QString root = DriveRootOf(drives_, SentenceFolder());
    // It stays false if the listing fails or never finishes, and the sentence folder then goes
    // back to the program folder without the picker being opened.
    bool readable = false;
    FileWorkJob check(
        fs_, QStringLiteral("Path Setting"),
        [&readable, root](FileSystem& fs, Prompter&) {
            readable = bool(fs.ListFiles(root, QStringLiteral("*")));
        },
        FolderAnswerLimitMs(), root);
    runJob_(check);
    if (!readable) {
        doc_.SentenceFolder = doc_.ProgramFolderSlash();
        return;
    }
    QString initial = SentenceFolder();
    if (initial.size() > 1 && initial.endsWith(u'/'))
        initial.chop(1);
    const QString picked = pick(initial);
    // The closing "/" is put back because CommitSlot appends the file name directly to the
    // sentence folder.
    doc_.SentenceFolder = picked.endsWith(u'/') ? picked : picked + u'/';
}

void SentenceTable::Apply() {
    // The edits are applied first, because the names below and the target folder are read from
    // CurrentSetting. A box that still has the focus is not committed here; its text counts only
    // once the focus has left it.
    doc_.ApplyEdits(SecTables);
    QStringList names;
    // The constant is qualified because the member function SlotCount() hides it inside the class.
    for (int i = 0; i < kr471::SlotCount; ++i) {
        const QString& name = doc_.CurrentSetting.Slots[std::size_t(i)].FileName;
        if (!name.isEmpty())
            names << name;
    }
    files_.CopySoundTmpToProject(names);
    applyEnabled_ = false;
}

bool SentenceTable::Close(const std::function<void()>& showMissing) {
    const FsValue<QStringList> listed = ListSentenceFolder();
    if (!listed) {
        prompter_.Message(listed.ErrorText, PromptIcon::Information);
        doc_.SentenceFolder = doc_.ProgramFolderSlash();
        return true;
    }
    if (!doc_.EditsEqual(SecTables)) {
        if (prompter_.Ask(PromptId::EditsNotApplied, EditsNotAppliedQuestion,
                          PromptButtons::OkCancel) != PromptAnswer::Ok)
            return false;
        // Reverting comes before the check for missing files, so that a slot used only in the
        // dropped edits is not reported.
        doc_.RevertEdits(SecTables);
    }
    if (!files_.SentenceFilesPresent() && showMissing)
        showMissing();
    files_.ClearSoundTmp();
    return true;
}

} // namespace kr471
