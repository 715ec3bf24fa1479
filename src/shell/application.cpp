#include "shell/application.h"

#include "card/card_drives.h"
#include "card/card_mp2.h"
#include "card/card_timers.h"
#include "card/format_ways.h"
#include "data/document.h"
#include "editor/frm_edit.h"
#include "platform/drive_lister.h"
#include "platform/linux_drive_list.h"
#include "platform/linux_file_system.h"
#include "platform/log_categories.h"
#include "platform/mount_watcher.h"
#include "platform/program_folder.h"
#include "platform/recovery_store.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/qt_prompter.h"
#include "print/print_module.h"
#include "shell/frm_main.h"
#include "shell/last_folder.h"
#include "shell/recovery_keeper.h"
#include "shell/recovery_offer.h"

#include <QApplication>
#include <QSessionManager>
#include <QStandardPaths>
#include <QTimer>
#include <cstdlib>

namespace kr471 {

struct Application::Parts {
    // Provided, so that make_unique does not zero the whole (large) object before building it.
    Parts() {}
    QString folder = PrepareProgramFolder(&IsCardMp2);
    Document doc{folder};
    QtPrompter prompter;
    LinuxFileSystem fs;
    QtFileDialogs dialogs{prompter};
    LinuxDriveList drives;
    CardDrives cards{doc, drives};
    DriveLister lister{drives};
    LastFolder folders;
    // Loaded the first time "Print Setting" opens.
    PrintModule print;
    CardTimers timers;
    // The disk service's bus is reached only once a card is formatted.
    SystemFormatWays formatWays;
    MountWatcher watcher;
    SingleInstance instance;
    // The recovery copy is written on a thread of its own, with a file system of its own.
    LinuxFileSystem recoveryFs;
    RecoveryStore recovery{recoveryFs, RecoveryStore::DefaultFolder()};
    frmMain main{ShellServices{doc, prompter, fs, dialogs, cards, lister, folders, print, timers,
                               formatWays}};
    RecoveryKeeper keeper{doc, recovery, [this]() -> std::optional<QString> {
                              if (const frmEdit* editor = main.Editor())
                                  return editor->ExplanationInBox();
                              return std::nullopt;
                          }};
    TerminationSignals stops; // SIGTERM, SIGHUP, SIGINT
};

Application::Application() : parts_(std::make_unique<Parts>()) {
    if (!parts_->stops.Ok())
        qCWarning(LogSession) << "SIGTERM, SIGHUP and SIGINT end the program at once:"
                              << parts_->stops.Error();
    QObject::connect(&parts_->stops, &TerminationSignals::Received, &parts_->main,
                     [this](int signal) { EndOnSignal(signal); });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &parts_->main,
                     [this](QSessionManager& manager) {
                         if (!EndSession(manager.allowsInteraction()))
                             manager.cancel();
                         manager.release();
                     });
    // A checkpoint of the session: nothing of the program's own to keep but the unsaved work.
    QObject::connect(qApp, &QGuiApplication::saveStateRequest, &parts_->main,
                     [this](QSessionManager&) { parts_->keeper.UpdateNow(); });
    QObject::connect(&parts_->main, &frmMain::SettingSaved, &parts_->keeper,
                     &RecoveryKeeper::Update);
    QObject::connect(&parts_->main, &frmMain::ProjectClosed, &parts_->keeper,
                     &RecoveryKeeper::Update);
}

Application::~Application() {
    // A clean exit has dropped the project, so this removes the copy; after a signal the copy
    // written then stays.
    parts_->keeper.UpdateNow();
    qCDebug(LogSession) << "ended";
}

bool Application::EndSession(bool mayAsk) {
    qCDebug(LogSession) << "the session ends" << (mayAsk ? "(the user may be asked)" : "");
    if (!parts_->keeper.Unsaved())
        return true;
    if (mayAsk)
        return parts_->main.close(); // closed: the program ends as after Exit
    parts_->keeper.UpdateNow();
    return true;
}

void Application::EndOnSignal(int signal) {
    qCDebug(LogSession) << "ending on" << TerminationSignals::Name(signal);
    parts_->keeper.UpdateNow();
    // Every event loop ends, a box's own too; no window is asked to close.
    QCoreApplication::exit(0);
}

bool Application::Start() {
    if (parts_->folder.isEmpty()) {
        parts_->prompter.Message(
            QStringLiteral("The folder for the projects cannot be made: ") +
                QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
            PromptIcon::Information);
        return false;
    }
    parts_->prompter.SetParent(&parts_->main);
    parts_->main.WatchDevices(parts_->watcher);
    if (!parts_->main.Load(parts_->instance))
        return false;
    qCDebug(LogSession) << "started, pid" << QCoreApplication::applicationPid();
    // Once the window is up, and before a file named at start is opened.
    QTimer::singleShot(0, &parts_->main, [this] {
        OfferRecovery(parts_->recovery, parts_->keeper, parts_->prompter, parts_->fs, parts_->doc,
                      parts_->main);
        parts_->keeper.Start(RecoveryKeeper::IntervalMs());
    });
    return true;
}

int Application::Exec() {
    if (!Start())
        return EXIT_FAILURE;
    return QApplication::exec();
}

frmMain& Application::Main() {
    return parts_->main;
}

} // namespace kr471
