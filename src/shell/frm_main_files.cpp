// The File menu's commands of the main window: New, Open, Save and Save as.
#include "shell/frm_main.h"

#include "data/fixed_texts.h"

#include "data/document.h"
#include "data/setting_reader.h"
#include "data/setting_writer.h"
#include "editor/editor_host.h"
#include "editor/frm_edit.h"
#include "platform/prompter.h"
#include "platform/ui/file_dialogs.h"
#include "shell/frm_pj_name.h"
#include "shell/last_folder.h"
#include "widgets/screen_fit.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace kr471 {

namespace {

// Only a path that ends in ".stf", written in lower case, is saved to without asking: a card's
// KR471.CSV or a file named in upper case gets a new name first.
bool NeedsFileName(const QString& path) {
    return path.isEmpty() || path == NewFileMarker() ||
           !path.endsWith(QLatin1String(".stf"), Qt::CaseSensitive);
}

} // namespace

void frmMain::mnuNew_Click() {
    if (editor_)
        return;
    doc_.NewSetting();
    OpenPath.clear();
    ShowProjectEditor();
}

void frmMain::mnuOpen_Click() {
    if (editor_)
        return;
    doc_.NewSetting();
    OpenSettingFile();
}

bool frmMain::OpenAtStart(const QString& path) {
    if (editor_)
        return false;
    doc_.NewSetting();
    OpenChosenFile(path);
    return true;
}

void frmMain::OpenSettingFile() {
    // The program folder is the hidden per-user data folder, where no user keeps files.
    const QString path = dialogs_.OpenFileName(this, OpenSettingFilters(), folders_.Folder());
    if (path.isEmpty()) {
        doc_.SettingFilePath.clear();
        return;
    }
    OpenChosenFile(path);
}

void frmMain::OpenChosenFile(const QString& path) {
    folders_.Remember(path);
    const ReadResult read = ReadSettingFile(doc_, path, fs_);
    switch (read.Outcome) {
    case ReadOutcome::Failed:
        // What was read before the failure is dropped with the document.
        doc_.NewSetting();
        doc_.SettingFilePath.clear();
        return;
    case ReadOutcome::FormatError:
        prompter_.Message(QStringLiteral("Setting file error!"));
        doc_.NewSetting();
        break;
    case ReadOutcome::Read:
        doc_.SetFileNameParts(path);
        doc_.ApplyEdits(SecAll);
        doc_.TakeSnapshot();
        OpenPath = path;
        break;
    }
    ShowProjectEditor();
    OpenPath.clear();
}

bool frmMain::OpenRecovered(const QByteArray& setting, const QString& origin) {
    if (editor_)
        return false;
    doc_.NewSetting();
    if (ReadSettingBytes(doc_, setting, fs_).Outcome != ReadOutcome::Read) {
        doc_.NewSetting();
        doc_.SettingFilePath.clear();
        return false;
    }
    // Applied but not saved: the snapshot stays the empty document, so every close asks, and
    // the file name stays "New File", so no Save writes over the file the copy came from.
    doc_.ApplyEdits(SecAll);
    if (!origin.isEmpty())
        folders_.Remember(origin);
    OpenPath.clear();
    ShowProjectEditor();
    return editor_ != nullptr;
}

void frmMain::ShowProjectEditor() {
    CloseSplash();
    if (OpenPath.isEmpty())
        OpenPath = NewFileMarker();
    doc_.SettingFilePath = OpenPath;

    auto* editor = new frmEdit(
        EditorServices{doc_, prompter_, fs_, *this, cards_, timers_, formatWays_, this}, mdi_);
    editor->setObjectName(QStringLiteral("frmEdit"));
    editor_ = editor;
    connect(editor, &frmEdit::Closed, this, &frmMain::EditorClosed);
    if (!editor->Load(OpenPath)) {
        delete editor;
        return;
    }
    editorWindow_ = mdi_->addSubWindow(editor);
    editorWindow_->setWindowIcon(windowIcon());
    editorWindow_->resize(editor->DesignSize() +
                          (editorWindow_->size() - editorWindow_->contentsRect().size()));
    editorWindow_->show();
    // The tabs scroll; the buttons below them stay in view.
    FitIntoArea(*editorWindow_, editor->ScrollingPart());
    editor->setFocus();
}

void frmMain::EditorClosed() {
    // The editor may close itself (its Exit button): its frame in the document area goes too.
    if (QMdiSubWindow* frame = editorWindow_) {
        frame->hide();
        frame->deleteLater();
    }
    editor_ = nullptr;
    editorWindow_ = nullptr;
    emit ProjectClosed();
}

void frmMain::AskProjectName() {
    frmPjName dialog(doc_, prompter_, fs_, this);
    dialog.exec();
}

void frmMain::SaveCommand() {
    if (NeedsFileName(doc_.SettingFilePath))
        SaveAsCommand();
    else
        SaveTo(doc_.SettingFilePath);
}

void frmMain::SaveAsCommand() {
    // A project with a file is saved beside it; a new one where the user last went.
    const bool hasFile = !doc_.SettingFilePath.isEmpty() && doc_.SettingFilePath != NewFileMarker();
    const QString start = hasFile ? doc_.SettingFileFolder : folders_.Folder();
    const QString chosen =
        dialogs_.SaveFileName(this, SaveSettingFilters(), start, QStringLiteral("stf"));
    if (chosen.isEmpty())
        return;
    // A name typed without an extension is a setting file: without ".stf" the Open filter would
    // hide it and every later Save would ask for a name again.
    const QString path = WithDefaultSuffix(chosen, QStringLiteral("stf"));
    // A save that failed leaves the project where it was: naming the window after a file that
    // was never written would send the next Save there as if it held the project.
    if (!SaveTo(path))
        return;
    folders_.Remember(path);
    if (editor_)
        editor_->SetFileCaption(path);
    doc_.SettingFilePath = path;
}

bool frmMain::SaveTo(const QString& path) {
    if (editor_)
        editor_->CommitExplanation();
    // Retry tries the save again: a user who freed room or plugged the drive back in expects
    // the project to be saved then. Cancel ends the save; the data still counts as unsaved.
    for (;;) {
        const SaveResult saved = SaveSettingFile(doc_, path, fs_);
        if (saved.Ok)
            break;
        if (prompter_.Ask(PromptId::RetryAfterError, saved.ErrorText, PromptButtons::RetryCancel,
                          PromptIcon::Information) != PromptAnswer::Retry)
            return false;
    }
    if (editor_)
        editor_->RefreshFileLabels();
    emit SettingSaved();
    return true;
}

} // namespace kr471
