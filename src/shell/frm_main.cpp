#include "shell/frm_main.h"

#include "audio/ui/dlg_convert.h"
#include "data/fixed_texts.h"
#include "editor/dlg_export_image.h"

#include "card/card_drives.h"
#include "card/card_timers.h"
#include "data/document.h"
#include "editor/card_tab.h"
#include "editor/card_write_command.h"
#include "editor/frm_edit.h"
#include "platform/drive_lister.h"
#include "platform/mount_watcher.h"
#include "platform/prompter.h"
#include "platform/single_instance.h"
#include "print/print_windows.h"
#include "sentence/dlg_ca_pc.h"
#include "shell/frm_about.h"
#include "shell/frm_pj_name.h"
#include "shell/frm_splash.h"
#include "shell/key_state_panels.h"
#include "shell/menu_text.h"
#include "shell/resources.h"
#include "shell/user_guide.h"
#include "widgets/screen_fit.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

namespace kr471 {

namespace {

// The default shortcut is an empty key sequence, which gives the action none.
QAction* Item(QMenu* menu, const QString& caption, const char* name,
              const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    return action;
}

QMenu* Submenu(QWidget* parent, const QString& caption, const char* name) {
    auto* menu = new QMenu(caption, parent);
    menu->setObjectName(QLatin1String(name));
    // The entry that shows in the parent menu is the menu's action, so it carries the name as
    // well.
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

} // namespace

frmMain::frmMain(const ShellServices& services, QWidget* parent)
    : QMainWindow(parent), doc_(services.doc), prompter_(services.prompter), fs_(services.fs),
      dialogs_(services.dialogs), cards_(services.cards), lister_(services.lister),
      folders_(services.folders), print_(services.print), timers_(services.timers),
      formatWays_(services.formatWays) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(ApplicationIcon());
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("mdiArea"));
    mdi_->setBackground(palette().brush(QPalette::Dark));
    mdi_->viewport()->installEventFilter(this);
    // A project editor larger than the document area (a large scale factor, a small screen) can
    // be scrolled to.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);

    BuildMenus();
    BuildToolbar();
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    keyPanels_ = new KeyStatePanels(statusBar());

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(3000);
    timers_.Add(Timer1);
    connect(&Timer1, &QTimer::timeout, this, &frmMain::CloseSplash);
    connect(&cards_, &CardDrives::ItemsChanged, this, &frmMain::ShowCardItems);
    connect(&lister_, &DriveLister::Listed, this, &frmMain::DrivesListed);
    connect(&doc_, &Document::SurveillanceChanged, mnuSvSet, &QAction::setChecked);

    setWindowTitle(QStringLiteral("NORVEX KR-471"));
    resize(FittingSize(*this, QSize(820, 620)));
}

frmMain::~frmMain() {
    // Load makes the splash without a parent, so it is not freed as a child of this window.
    // Deleting null does nothing if Load ended before making it.
    delete splash_;
}

frmEdit* frmMain::Editor() const {
    return editor_;
}

frmSplash* frmMain::Splash() const {
    return splash_;
}

void frmMain::BuildMenus() {
    mnuFile = Submenu(this, QStringLiteral("File(&F)"), "mnuFile");
    menuBar()->addMenu(mnuFile);
    mnuNew = Item(mnuFile, QStringLiteral("New(&N)"), "mnuNew", QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuOpen =
        Item(mnuFile, QStringLiteral("Open(&S)"), "mnuOpen", QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuSave =
        Item(mnuFile, QStringLiteral("Save(&S)"), "mnuSave", QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuSave_as = Item(mnuFile, QStringLiteral("Save as(&A)"), "mnuSave_as");
    mnuWrite = Item(mnuFile, QStringLiteral("Card write"), "mnuWrite");
    mnuPrint = Submenu(this, QStringLiteral("Print"), "mnuPrint");
    mnuFile->addMenu(mnuPrint);
    mnuInfCopy = Item(mnuPrint, QStringLiteral("File information copy"), "mnuInfCopy");
    mnuAllInfo = Item(mnuPrint, QStringLiteral("All setting data copy"), "mnuAllInfo");
    mnuAllProgram = Item(mnuPrint, QStringLiteral("All program copy"), "mnuAllProgram");
    // Ctrl+Q quits as on the rest of the desktop, with the questions of Exit.
    mnuExit = Item(mnuFile, QStringLiteral("Exit"), "mnuExit", QKeySequence(Qt::CTRL | Qt::Key_Q));

    mnuHelp = menuBar()->addAction(QStringLiteral("Help(&H)"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));

    mnuTool = Submenu(this, QStringLiteral("Tool(&T)"), "mnuTool");
    menuBar()->addMenu(mnuTool);
    mnuSlot = Submenu(this, QStringLiteral("Card slot setting"), "mnuSlot");
    mnuTool->addMenu(mnuSlot);
    for (int i = 0; i < CardItemCount; ++i) {
        QAction* item = mnuSlot->addAction(QString());
        item->setObjectName(QStringLiteral("mnuCard_%1").arg(i));
        item->setCheckable(true);
        item->setVisible(i == 0);
        connect(item, &QAction::triggered, this, [this, i] { mnuCard_Click(i); });
        mnuCard[i] = item;
    }
    mnuCard[0]->setText(NoCardSlotCaption());
    mnuSvSet = Item(mnuTool, QStringLiteral("Surveillance file enable"), "mnuSvSet");
    mnuSvSet->setCheckable(true);
    mnuSvSet->setChecked(true);
    mnuConvert = Item(mnuTool, QStringLiteral("Convert audio files..."), "mnuConvert");
    mnuExportImage = Item(mnuTool, QStringLiteral("Export card image..."), "mnuExportImage");

    // Shown by the project editor while a project is open.
    ShowProjectMenus(false);

    connect(mnuNew, &QAction::triggered, this, &frmMain::mnuNew_Click);
    connect(mnuOpen, &QAction::triggered, this, &frmMain::mnuOpen_Click);
    connect(mnuSave, &QAction::triggered, this, &frmMain::SaveCommand);
    connect(mnuSave_as, &QAction::triggered, this, &frmMain::SaveAsCommand);
    connect(mnuWrite, &QAction::triggered, this, &frmMain::CardWriteCommand);
    connect(mnuExit, &QAction::triggered, this, &frmMain::close);
    connect(mnuHelp, &QAction::triggered, this, &frmMain::ShowAboutBox);
    // F1 opens the user guide, from the main window and the windows of its document area.
    auto* guide = new QAction(this);
    guide->setObjectName(QStringLiteral("actUserGuide"));
    guide->setShortcut(QKeySequence::HelpContents);
    guide->setShortcutContext(Qt::WindowShortcut);
    addAction(guide);
    connect(guide, &QAction::triggered, this, [this] { OpenUserGuide(prompter_); });
    connect(mnuSvSet, &QAction::triggered, this, &frmMain::mnuSvSet_Click);
    connect(mnuInfCopy, &QAction::triggered, this,
            [this] { ShowPrintDialog(PrintKind::FileInformation, 0); });
    connect(mnuAllInfo, &QAction::triggered, this,
            [this] { ShowPrintDialog(PrintKind::AllSettingData, 0); });
    connect(mnuAllProgram, &QAction::triggered, this,
            [this] { ShowPrintDialog(PrintKind::AllPrograms, 0); });
    connect(mnuConvert, &QAction::triggered, this, &frmMain::mnuConvert_Click);
    connect(mnuExportImage, &QAction::triggered, this, &frmMain::mnuExportImage_Click);
}

void frmMain::BuildToolbar() {
    TbrMain = addToolBar(QStringLiteral("TbrMain"));
    TbrMain->setObjectName(QStringLiteral("TbrMain"));
    TbrMain->setMovable(false);
    TbrMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    TbrMain->setIconSize(QSize(24, 24));
    // The order counts: EnableProjectButtons reaches save and print by their positions 2 and 3, so
    // a button put in before them would shift what it enables.
    const struct {
        const char* key;
        const char* tip;
    } buttons[] = {{"new", "New"},
                   {"open", "Open"},
                   {"save", "Save"},
                   {"print", "All setting data copy"},
                   {"help", "Help"}};
    for (const auto& b : buttons) {
        const QString key = QLatin1String(b.key);
        QAction* button = TbrMain->addAction(ToolbarIcon(key), QLatin1String(b.tip));
        button->setObjectName(key);
        button->setData(key);
        // The key is captured by value because the loop's variables are gone when the button is
        // pressed.
        connect(button, &QAction::triggered, this, [this, key] { TbrMain_ButtonClick(key); });
    }
    EnableProjectButtons(false);
}

bool frmMain::Load(SingleInstance& instance) {
    if (!instance.TryLock()) {
        prompter_.Message(QStringLiteral("KR-471 Setting soft is starting already"),
                          PromptIcon::Warning);
        closeGuard_.CloseWithoutAsking(*this);
        return false;
    }
    // The document handed to the window is a new one (its constructor is NewSetting), and
    // nothing has touched it yet: a second reset here would only copy the blank setting again.
    setWindowTitle(QStringLiteral("NORVEX KR-471"));
    doc_.CardSlot.clear();
    doc_.CardSlotReady = false;
    doc_.SettingFilePath.clear();
    doc_.SentenceFolder = doc_.ProgramFolderSlash();

    show();
    splash_ = new frmSplash();
    splash_->setWindowIcon(windowIcon());
    PlaceSplash();
    splash_->show();
    Timer1.start();

    // The window does not wait for the volumes: the card slot menu fills in when the list comes,
    // and until then the slot is not ready. One list: a second one would tell nothing new.
    lister_.Request();
    return true;
}

// The window manager places the main window and adds its frame only after it is shown: the
// splash follows it there, and wherever the main window goes while the splash is up.
void frmMain::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // The window can also be moved or resized before Load has made the splash or after it was
    // closed, hence both tests.
    if (splash_ && splash_->isVisible())
        PlaceSplash();
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (splash_ && splash_->isVisible())
        PlaceSplash();
}

void frmMain::PlaceSplash() {
    // Brings the splash to its final size first, since the centring below uses that size.
    splash_->adjustSize();
    const QRect frame = frameGeometry();
    const QSize size = splash_->frameGeometry().size();
    // A distance that grows with the screen's resolution. Adding 720, half the divisor, rounds to
    // the nearest pixel: at 96 dpi 96720 / 1440 gives 67, where 96000 / 1440 would be cut to 66.
    const int above = (1000 * logicalDpiY() + 720) / 1440;
    // Centred in the frame, then raised: a frame 820 wide at x 100 puts a splash 400 wide at 100 +
    // 210 = 310.
    QPoint at(frame.x() + (frame.width() - size.width()) / 2,
              frame.y() + (frame.height() - size.height()) / 2 - above);
    // Never over the title bar, the menus or the toolbar: in a low window the distance above
    // the middle would reach them.
    at.setY(qMax(at.y(), mdi_->mapToGlobal(QPoint(0, 0)).y()));
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // The inner qMax keeps the upper limit from falling below the lower one when the splash is
        // larger than the screen; its left or top edge then stays in view. This limit comes last
        // and so wins over the toolbar one.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - size.width())));
        at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() - size.height())));
    }
    splash_->move(at);
}

void frmMain::CloseSplash() {
    if (splash_)
        splash_->close();
}

void frmMain::WatchDevices(MountWatcher& watcher) {
    connect(&watcher, &MountWatcher::DeviceArrived, this, &frmMain::DeviceArrived);
    connect(&watcher, &MountWatcher::DeviceRemoved, this, &frmMain::DeviceRemoved);
}

void frmMain::DeviceArrived() {
    lister_.Request(false);
}

void frmMain::DeviceRemoved() {
    lister_.Request(true);
}

void frmMain::DrivesListed(const QList<DriveInfo>& drives, bool removal) {
    if (!removal) {
        cards_.ListCardDrives(drives);
        emit CardSlotListed();
        return;
    }
    const bool disable = cards_.DeviceRemoved(drives);
    if (disable && editor_ && doc_.EditorOpen)
        editor_->DisableCardButtons();
    if (!doc_.CardSlotReady && editor_)
        if (dlgCaPc* copy = editor_->Cards()->CardToPcDialog())
            copy->reject();
    emit CardSlotListed();
}

void frmMain::ShowCardItems() {
    const auto& items = cards_.Items();
    for (int i = 0; i < CardItemCount; ++i) {
        mnuCard[i]->setText(LiteralMenuText(items[i].caption));
        // Item 0 shows whatever its flag says, so the submenu keeps at least one entry.
        mnuCard[i]->setVisible(i == 0 || items[i].shown);
        mnuCard[i]->setChecked(items[i].checked);
    }
}

void frmMain::mnuCard_Click(int index) {
    cards_.ChooseCardItem(index);
    ShowCardItems(); // the triggered item toggled its own check mark
}

void frmMain::mnuSvSet_Click() {
    // The new state is worked out from the document, not from the action, which has already
    // toggled itself. Setting the mark from the document afterwards makes both agree.
    doc_.SetSurveillanceOn(!doc_.SurveillanceOn());
    mnuSvSet->setChecked(doc_.SurveillanceOn());
}

void frmMain::mnuConvert_Click() {
    // Into the sentence folder by default: where All file and the pickers look.
    dlgConvert dialog(fs_, prompter_, doc_.SentenceFolder, this);
    dialog.exec();
}

void frmMain::mnuExportImage_Click() {
    dlgExportImage dialog(doc_, fs_, prompter_, dialogs_, this);
    dialog.exec();
}

// New, open and print trigger their menu actions, so a button and its menu item run the same code.
// A key not listed does nothing.
void frmMain::TbrMain_ButtonClick(const QString& key) {
    if (key == QLatin1String("new"))
        mnuNew->trigger();
    else if (key == QLatin1String("open"))
        mnuOpen->trigger();
    else if (key == QLatin1String("save"))
        SaveCommand();
    else if (key == QLatin1String("print"))
        mnuAllInfo->trigger();
    else if (key == QLatin1String("help"))
        ShowAboutBox();
}

void frmMain::ShowProjectMenus(bool shown) {
    mnuSave->setVisible(shown);
    mnuSave_as->setVisible(shown);
    mnuWrite->setVisible(shown);
    mnuPrint->menuAction()->setVisible(shown);
    // The image is made of the open project.
    mnuExportImage->setVisible(shown);
}

void frmMain::EnableProjectButtons(bool enabled) {
    const QList<QAction*> buttons = TbrMain->actions();
    // Positions in the order BuildToolbar adds them: 2 is save and 3 is print. New, open and help
    // stay usable without a project.
    buttons[2]->setEnabled(enabled);
    buttons[3]->setEnabled(enabled);
}

void frmMain::CardWriteCommand() {
    // The menu item is shown only while a project is open. While the write runs no input reaches
    // this window, so no second write starts and the window is not closed under it.
    if (!editor_)
        return;
    RunCardWrite(doc_, cards_, fs_, prompter_, editor_);
}

void frmMain::ShowPrintDialog(PrintKind kind, int programIndex) {
    print_.ShowPrintSetting(PrintContext{doc_, prompter_, dialogs_, fs_}, kind, programIndex, this);
}

void frmMain::ShowAboutBox() {
    frmAbout about(this);
    connect(&about, &frmAbout::GuideWanted, this, [this] { OpenUserGuide(prompter_); });
    about.exec();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mdi_->viewport() && event->type() == QEvent::MouseButtonPress)
        CloseSplash();
    // The press is passed on after closing the splash; returning true would keep it from the work
    // area.
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::closeEvent(QCloseEvent* event) {
    // The project editor closes first and asks its own questions.
    if (editorWindow_ && !editorWindow_->close()) {
        event->ignore();
        return;
    }
    if (!closeGuard_.Confirm(prompter_, doc_.CloseQuestion())) {
        event->ignore();
        return;
    }
    doc_.NewSetting();
    CloseSplash();
    mdi_->closeAllSubWindows();
    event->accept();
}

} // namespace kr471
