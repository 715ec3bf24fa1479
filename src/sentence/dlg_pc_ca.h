#pragma once

#include "audio/ui/slot_length_tips.h"
#include "audio/ui/slot_sound_marks.h"
#include "platform/ui/job_runner.h"
#include "sentence/sentence_table.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

namespace Ui {
class dlgPcCa;
}

namespace kr471 {

class BoxGrid;
class Document;
class DriveList;
class FileSystem;
class Prompter;
class SoundPlayer;

// The sentence table editor: which sentence file goes into which of the card's slots. A thin
// window over SentenceTable, which holds what each event does.
class dlgPcCa : public QDialog {
    Q_OBJECT
public:
    // How the picker and the missing-file list are shown: modally, unless a test says otherwise.
    using ShowModal = std::function<void(QDialog& dialog)>;

    // editor: the project editor, disabled while this dialog is open.
    dlgPcCa(Document& doc, FileSystem& fs, Prompter& prompter, DriveList& drives, QWidget* editor,
            QWidget* parent = nullptr);
    ~dlgPcCa() override;

    void SetShowModal(ShowModal show) { showModal_ = std::move(show); }
    // Shows the dialog modally without waiting for it, the focus in the box of slot 1.
    void Open();
    // Closes through the closing steps, as the project editor does when it closes.
    void CloseFromEditor();

    const SentenceTable& Table() const { return table_; }
    // What runs the copies of recordings; tests look at its progress window.
    JobRunner& Runner() { return runner_; }

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TxtPcCa_GotFocus(int index);
    void TxtPcCa_LostFocus(int index);
    void TxtPcCa_Change(int index);
    void TxtPcCa_KeyEnter(int index);
    bool TxtPcCa_Drop(int index, QEvent* event);
    // A dropped file the unit does not play: converted into a new sentence file, if the user
    // wants it, and dropped in its place.
    void ConvertDropped(int index, const QString& path, const QString& refusal);
    // After a drop: the dropped file is checked off the window's thread, then taken or offered
    // for conversion.
    void CheckDropped(int index, const QString& path);
    // inFolders: the names in SoundTmp, the sentence folder and the project folder.
    bool SentenceNameInUse(const QString& name, const QStringList& inFolders) const;
    void TxtPcCa_ContextMenu(int index, const QPoint& at);
    // Plays the file of slot `index`, or stops it.
    void Listen(int index);
    void hscCaPc_Change(int value);
    void cmdsentPath_Click();
    void cmdPcCaOk_Click();
    void ShowMissingFiles();

    // Shows what the table holds: box texts, the Apply button, the path label, the focus.
    void Sync();

    Document& doc_;
    FileSystem& fs_;
    Prompter& prompter_;
    DriveList& drives_;
    QPointer<QWidget> editor_;
    SentenceTable table_;
    ShowModal showModal_;

    std::unique_ptr<Ui::dlgPcCa> ui;
    BoxGrid* TxtPcCa;
    QAction* actListen;
    SoundPlayer* player_;
    SlotSoundMarks marks_{fs_};      // slots whose file the unit will not play
    SlotLengthTips lengthTips_{fs_}; // each slot's length as its box's tool tip
    JobRunner runner_;

    bool syncing_ = false;
    bool closed_ = false;
    bool byEditor_ = false;
};

// The dialog's caption for the setting file at path.
QString SentenceDialogTitle(const QString& settingFilePath);

} // namespace kr471
