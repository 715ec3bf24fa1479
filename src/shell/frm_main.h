#pragma once

#include "editor/editor_host.h"
#include "platform/drive_list.h"
#include "platform/ui/close_guard.h"
#include "print/print_host.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace kr471 {

class CardDrives;
class CardTimers;
class FormatWays;
class Document;
class DriveLister;
class FileDialogs;
class FileSystem;
class KeyStatePanels;
class LastFolder;
class MountWatcher;
class PrintWindows;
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
    // Lists the drives off the window's thread, for cards.
    DriveLister& lister;
    LastFolder& folders;
    // "Print Setting", for the File menu, the toolbar and the program editors.
    PrintWindows& print;
    // The card timers the format keeps still; Timer1 joins them.
    CardTimers& timers;
    // The ways the format erases a card, handed on to the project editor.
    FormatWays& formatWays;
};

// The application's frame: menus, toolbar, status bar, the document area holding the project
// editor, and the splash window at start.
class frmMain : public QMainWindow, public EditorHost, public PrintHost {
    Q_OBJECT
public:
    explicit frmMain(const ShellServices& services, QWidget* parent = nullptr);
    ~frmMain() override;

    // The start-up. False when another instance runs already: the caller ends the program.
    bool Load(SingleInstance& instance);
    // Device-change notices come from the mount table.
    void WatchDevices(MountWatcher& watcher);

    void OpenSettingFile();
    // A setting file named at start or handed over by a later start, opened as Open opens the
    // file chosen in its dialog. False, doing nothing, while a project is open.
    bool OpenAtStart(const QString& path);
    void ShowProjectEditor();
    void ShowAboutBox();
    void SaveAsCommand();
    // A recovery copy's setting file, opened as a project never saved: Save asks for a name.
    // origin: the file the copy was made from, where Save as starts; "" for none. False when
    // the project got no name and closed again.
    bool OpenRecovered(const QByteArray& setting, const QString& origin);

    // A fresh drive list is asked for; the card slot follows when it comes.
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

    frmEdit* Editor() const;
    frmSplash* Splash() const;
    // Timer1, which closes the splash and keeps still while a card is formatted.
    const QTimer& SplashTimer() const { return Timer1; }

    // The path Open hands to ShowProjectEditor ("" for New).
    QString OpenPath;

signals:
    // A drive list has come and the card slot menu shows it.
    void CardSlotListed();
    // The project was written to its setting file.
    void SettingSaved();
    // The project editor closed: the project is gone.
    void ProjectClosed();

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
    void DrivesListed(const QList<DriveInfo>& drives, bool removal);
    void CloseSplash();
    void PlaceSplash();
    void EditorClosed();
    void OpenChosenFile(const QString& path);
    bool SaveTo(const QString& path);

    Document& doc_;
    Prompter& prompter_;
    FileSystem& fs_;
    FileDialogs& dialogs_;
    CardDrives& cards_;
    DriveLister& lister_;
    LastFolder& folders_;
    PrintWindows& print_;
    CardTimers& timers_;
    FormatWays& formatWays_;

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
