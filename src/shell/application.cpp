#include "shell/application.h"

#include "card/card_drives.h"
#include "card/card_mp2.h"
#include "card/card_timers.h"
#include "card/format_ways.h"
#include "data/document.h"
#include "platform/drive_lister.h"
#include "platform/linux_drive_list.h"
#include "platform/linux_file_system.h"
#include "platform/mount_watcher.h"
#include "platform/program_folder.h"
#include "platform/single_instance.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/qt_prompter.h"
#include "print/ui/printers.h"
#include "shell/frm_main.h"
#include "shell/last_folder.h"

#include <QApplication>
#include <QStandardPaths>
#include <cstdlib>

namespace kr471 {

struct Application::Parts {
    QString folder = PrepareProgramFolder(&IsCardMp2);
    Document doc{folder};
    QtPrompter prompter;
    LinuxFileSystem fs;
    QtFileDialogs dialogs{prompter};
    LinuxDriveList drives;
    CardDrives cards{doc, drives};
    DriveLister lister{drives};
    LastFolder folders;
    CupsPrinters printers;
    CardTimers timers;
    // The disk service's bus is reached only once a card is formatted.
    SystemFormatWays formatWays;
    MountWatcher watcher;
    SingleInstance instance;
    frmMain main{ShellServices{doc, prompter, fs, dialogs, cards, lister, folders, printers, timers,
                               formatWays}};
};

Application::Application() : parts_(std::make_unique<Parts>()) {}

Application::~Application() = default;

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
    return parts_->main.Load(parts_->instance);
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
