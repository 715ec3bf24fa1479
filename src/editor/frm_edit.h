#pragma once

#include "platform/ui/close_guard.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QAbstractButton;
class QMdiArea;

namespace Ui {
class frmEdit;
}

namespace kr471 {

class Document;
class CardTab;
class EditorHost;
class FileSystem;
class ProgramTab;
class Prompter;
struct EditorServices;

// The project editor: the open project's window with its three tabs and the buttons Save, Exit,
// Apply and Card Write. Closing it closes the project.
class frmEdit : public QWidget {
    Q_OBJECT
public:
    // mdi: the main window's document area, where program windows open too.
    frmEdit(const EditorServices& services, QMdiArea* mdi, QWidget* parent = nullptr);
    ~frmEdit() override;

    // Fills the window for the project handed over by the main window (a setting file's path,
    // or "" / "New File"). False when the project got no name: the project is closed again.
    bool Load(const QString& handedPath);

    // The window's size in pixels as the tab control's width and the window height ask.
    QSize DesignSize() const;

    // lblFname and lblFlo from SettingFileName and SettingFileFolder.
    void RefreshFileLabels();
    // "KR-471 Setting Software : " and the path.
    void SetFileCaption(const QString& path);
    // Stores what the explanation box holds, as leaving the box does: a save started from the
    // menu or the toolbar leaves the focus where it is.
    void CommitExplanation();
    // What leaving the explanation box would store, without storing it.
    QString ExplanationInBox() const;
    // The card buttons, while no usable card is selected.
    void DisableCardButtons();

    ProgramTab* Programs() const { return programTab_; }
    CardTab* Cards() const { return cardTab_; }
    // What scrolls where the editor does not fit the document area: the tabs.
    QWidget* ScrollingPart() const;

signals:
    // The project is closed; the window goes away.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void txtName_Change();
    void txtName_LostFocus();
    void txtNo_Change();
    void txtExp_Change();
    void txtExp_LostFocus();
    void cmdSave_Click();
    void cmdEditApp_Click();
    void cmdCaWrite_Click();

    void DiscardProject();
    void ShowExplanation(const QString& stored);
    void UndoExplanationEdit();
    void ClearName();
    QAbstractButton* ButtonBeingClicked() const;
    void RunPendingClick(QAbstractButton* button);

    std::unique_ptr<Ui::frmEdit> ui;
    Document& doc_;
    Prompter& prompter_;
    FileSystem& fs_;
    EditorHost& host_;
    ProgramTab* programTab_ = nullptr;
    CardTab* cardTab_ = nullptr;

    CloseGuard closeGuard_;

    QString lastExplanation_; // the last accepted text of txtExp, as the box shows it
    int lastExplanationCursor_ = 0;
    bool inNameCheck_ = false;
    bool discarded_ = false;
    // A button whose click the rename question took; it runs once the question is answered.
    QPointer<QAbstractButton> pendingClick_;
};

} // namespace kr471
