#pragma once

#include "platform/ui/job_runner.h"
#include "sentence/card_to_pc_copy.h"
#include "sentence/prompt_hook.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLineEdit;

namespace Ui {
class dlgCaPc;
}

namespace kr471 {

class Document;
class DriveList;
class FileSystem;
class Prompter;

// The copy of a card's files back to the PC: all sentence files with the setting file, or one
// file by name. A thin window over CardToPcCopy.
class dlgCaPc : public QDialog {
    Q_OBJECT
public:
    // How the folder picker is shown: modally, unless a test says otherwise.
    using ShowModal = std::function<void(QDialog& dialog)>;

    dlgCaPc(Document& doc, FileSystem& fs, Prompter& prompter, DriveList& drives,
            QWidget* parent = nullptr);
    ~dlgCaPc() override;

    void SetShowModal(ShowModal show) { showModal_ = std::move(show); }
    // Shows the dialog modally without waiting for it.
    void Open();
    const CardToPcCopy& Copy() const { return copy_; }
    // True while a copy runs; a close asked for meanwhile stops the copy and closes afterwards.
    bool Copying() const { return runner_.Running(); }
    // What runs the copies; tests look at its progress window.
    JobRunner& Runner() { return runner_; }

protected:
    void done(int result) override;

private:
    void cmdCaPcDir_Click();
    void cmdCaPcAll_Click();
    void cmdCaPcSel_Click();
    void txtCaPcAllInp_LostFocus();
    void txtCaPcSelInp_Change();
    void ShowPath();
    // Runs one of the copies as a job; the window stays painted and can be asked to close
    // meanwhile. input and display: the frame's two boxes.
    void RunCopy(QLineEdit* input, QLineEdit* display, CardToPcJob::Command command);

    Document& doc_;
    FileSystem& fs_;
    Prompter& prompter_;
    DriveList& drives_;
    CardToPcCopy copy_;
    ShowModal showModal_;
    std::unique_ptr<Ui::dlgCaPc> ui;
    // The display box stays empty while a box of the copy is up: the copy's file is done then.
    PromptHook shown_;
    bool boxUp_ = false;
    JobRunner runner_;
    bool closeWanted_ = false;
};

// The dialog's caption.
inline const char* const CardToPcTitle = "Card creation Sentence data copy Card -> PC : ";

} // namespace kr471
