#pragma once

#include "card/card_format.h"
#include "editor/editor_host.h"
#include "platform/ui/close_guard.h"
#include "print/ui/print_host.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace kr471 {

class CardDrives;
class Document;
class FileDialogs;
class FileSystem;
class KeyStatePanels;
class LastFolder;
class MountWatcher;
class Printers;
class Prompter;
class SingleInstance;
class frmEdit;
class frmSplash;

// What the main window works with; all of it outlives the window.
struct ShellServices {
    Document& doc;
    Prompter& prompter;
    FileSystem& fs;
    FileDialogs& dialogs;
    CardDrives& cards;
    LastFolder& folders;
};

// The application's frame: menus, toolbar, status bar, the document area holding the project
// editor, and the splash window at start.
class frmMain : public QMainWindow, public EditorHost, public PrintHost, public CardTimerOwner {
    Q_OBJECT
public:
    explicit frmMain(const ShellServices& services, QWidget* parent = nullptr);
    ~frmMain() override;

    // The start-up. False when another instance runs already: the caller ends the program.
    bool Load(SingleInstance& instance);
    // Device-change notices come from the mount table.
    void WatchDevices(MountWatcher& watcher);

    void OpenSettingFile();
    void ShowProjectEditor();
    void ShowAboutBox();
    void SaveAsCommand();

    void DeviceArrived();
    void DeviceRemoved();

    // EditorHost
    void ShowProjectMenus(bool shown) override;
    void EnableProjectButtons(bool enabled) override;
    void AskProjectName() override;
    void SaveCommand() override;
    void CardWriteCommand() override;

    // PrintHost: "Print Setting" modally, for the File menu, the toolbar and the program editors.
    void ShowPrintDialog(PrintKind kind, int programIndex) override;

    // CardTimerOwner: Timer1 keeps still while a card is formatted.
    void StopCardTimer() override { Timer1.stop(); }
    void StartCardTimer() override { Timer1.start(); }

    frmEdit* Editor() const;
    frmSplash* Splash() const;

    // The path Open hands to ShowProjectEditor ("" for New).
    QString OpenPath;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void BuildToolbar();
    void mnuNew_Click();
    void mnuOpen_Click();
    void mnuCard_Click(int index);
    void mnuSvSet_Click();
    void mnuConvert_Click();
    void mnuExportImage_Click();
    void TbrMain_ButtonClick(const QString& key);
    void ShowCardItems();
    void CloseSplash();
    void PlaceSplash();
    void EditorClosed();
    bool SaveTo(const QString& path);

    Document& doc_;
    Prompter& prompter_;
    FileSystem& fs_;
    FileDialogs& dialogs_;
    CardDrives& cards_;
    LastFolder& folders_;
    std::unique_ptr<Printers> printers_;

    QMdiArea* mdi_ = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuNew = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSave_as = nullptr;
    QAction* mnuWrite = nullptr;
    QMenu* mnuPrint = nullptr;
    QAction* mnuInfCopy = nullptr;
    QAction* mnuAllInfo = nullptr;
    QAction* mnuAllProgram = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuHelp = nullptr;
    QMenu* mnuTool = nullptr;
    QMenu* mnuSlot = nullptr;
    std::array<QAction*, 10> mnuCard{};
    QAction* mnuSvSet = nullptr;
    QAction* mnuConvert = nullptr;
    QAction* mnuExportImage = nullptr;
    QToolBar* TbrMain = nullptr;
    KeyStatePanels* keyPanels_ = nullptr;
    QTimer Timer1;
    CloseGuard closeGuard_;

    QPointer<frmSplash> splash_;
    QPointer<frmEdit> editor_;
    QPointer<QMdiSubWindow> editorWindow_;
};

} // namespace kr471
