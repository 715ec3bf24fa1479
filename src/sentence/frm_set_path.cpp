#include "sentence/frm_set_path.h"

#include "audio/ui/listen.h"
#include "audio/ui/sound_player.h"

#include "data/document.h"
#include "platform/drive_list.h"
#include "platform/file_system.h"
#include "platform/prompter.h"
#include "sentence/sentence_table.h"

#include "ui_frm_set_path.h"
#include "widgets/button_keys.h"

#include <QAction>
#include <QFileSystemModel>
#include <QSignalBlocker>
#include <QTimer>

namespace kr471 {

namespace {

QString WithoutLastSlash(QString folder) {
    if (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

} // namespace

frmSetPath::frmSetPath(Document& doc, FileSystem& fs, Prompter& prompter, DriveList& drives,
                       QWidget* parent)
    : QDialog(parent), doc_(doc), fs_(fs), prompter_(prompter), drives_(drives),
      ui(std::make_unique<Ui::frmSetPath>()) {
    ui->setupUi(this);
    for (const DriveInfo& d : drives_.ListDrives())
        ui->drvSetPath->addItem(d.name, d.name);

    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders_->setReadOnly(true);
    ui->dirSetPath->setModel(folders_);
    for (int column = 1; column < folders_->columnCount(); ++column)
        ui->dirSetPath->hideColumn(column);

    files_ = new QFileSystemModel(this);
    files_->setFilter(QDir::Files);
    files_->setReadOnly(true);
    // It shows what the folder holds; a file may be chosen only to listen to it.
    ui->filSentSel->setModel(files_);
    ui->filSentSel->setSelectionMode(QAbstractItemView::SingleSelection);
    player_ = MakeListenPlayer(this, prompter_);
    QAction* listen = MakeListenAction(this);
    ui->filSentSel->setContextMenuPolicy(Qt::ActionsContextMenu);
    ui->filSentSel->addAction(listen);
    connect(listen, &QAction::triggered, this, &frmSetPath::Listen);

    const QFontMetrics fm(font());
    resize(fm.averageCharWidth() * 90, fm.height() * 26);

    connect(ui->dirSetPath->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    dirSetPath_Change(folders_->filePath(current));
            });
    // The folders are read in the background: once they are there, the folder held is shown.
    connect(folders_, &QFileSystemModel::directoryLoaded, this, [this] {
        // After the tree has laid out the rows just read.
        QTimer::singleShot(0, this, [this] {
            if (ui->dirSetPath->currentIndex().isValid())
                ui->dirSetPath->scrollTo(ui->dirSetPath->currentIndex(),
                                         QAbstractItemView::PositionAtCenter);
        });
    });
    connect(ui->drvSetPath, &QComboBox::activated, this, &frmSetPath::drvSetPath_Change);
    connect(ui->OKButton, &QPushButton::clicked, this, &frmSetPath::OKButton_Click);
    connect(ui->CancelButton, &QPushButton::clicked, this, &frmSetPath::CancelButton_Click);
    UseButtonKeys(*this, ui->CancelButton);

    // Loading: the file list shows the sentence folder, or the program folder when that cannot
    // be listed.
    const FsValue<QStringList> listed = fs_.ListFiles(doc_.SentenceFolder, QStringLiteral("*"));
    if (!listed) {
        prompter_.Message(listed.ErrorText, PromptIcon::Information);
        doc_.SentenceFolder = doc_.ProgramFolderSlash();
        PointFolderList(doc_.ProgramFolder());
    }
    ShowFiles(WithoutLastSlash(doc_.SentenceFolder));
}

frmSetPath::~frmSetPath() = default;

QString frmSetPath::DriveOf(const QString& folder) const {
    return DriveRootOf(drives_, folder);
}

void frmSetPath::ShowDriveOf(const QString& folder) {
    const QString drive = DriveOf(folder);
    const QSignalBlocker quiet(ui->drvSetPath);
    int at = ui->drvSetPath->findData(drive);
    if (at < 0) {
        ui->drvSetPath->addItem(drive, drive);
        at = ui->drvSetPath->count() - 1;
    }
    ui->drvSetPath->setCurrentIndex(at);
    if (drive != shownDrive_) {
        shownDrive_ = drive;
        folders_->setRootPath(drive);
        ui->dirSetPath->setRootIndex(folders_->index(drive));
    }
}

void frmSetPath::ShowFiles(const QString& folder) {
    files_->setRootPath(folder);
    ui->filSentSel->setRootIndex(files_->index(folder));
}

QString frmSetPath::ShownFolder() const {
    return files_->rootPath();
}

void frmSetPath::PointFolderList(const QString& folder) {
    ShowDriveOf(folder);
    const QModelIndex index = folders_->index(folder);
    if (!index.isValid()) {
        dirSetPath_Change(folder);
        return;
    }
    // Open down to the folder, and the folder itself, so that its own folders show.
    for (QModelIndex up = index; up.isValid(); up = up.parent())
        ui->dirSetPath->expand(up);
    if (ui->dirSetPath->currentIndex() == index)
        dirSetPath_Change(folder);
    else
        ui->dirSetPath->setCurrentIndex(index);
    ui->dirSetPath->scrollTo(index);
}

void frmSetPath::SetFolder(const QString& folder) {
    initialFolder_ = WithoutLastSlash(folder);
    PointFolderList(initialFolder_);
}

void frmSetPath::dirSetPath_Change(const QString& folder) {
    pickedFolder_ = folder;
    if (!fs_.FolderExists(folder))
        pickedFolder_ = DriveOf(folder);
    ShowFiles(pickedFolder_);
    ShowDriveOf(pickedFolder_);
}

void frmSetPath::ChooseDrive(const QString& mountPoint) {
    const int at = ui->drvSetPath->findData(mountPoint);
    if (at < 0)
        return;
    ui->drvSetPath->setCurrentIndex(at);
    drvSetPath_Change(at);
}

void frmSetPath::drvSetPath_Change(int index) {
    const QString drive = ui->drvSetPath->itemData(index).toString();
    for (;;) {
        const FsValue<QStringList> listed = fs_.ListFiles(drive, QStringLiteral("*"));
        if (listed)
            break;
        if (prompter_.Ask(PromptId::RetryAfterError, listed.ErrorText, PromptButtons::RetryCancel,
                          PromptIcon::Information) != PromptAnswer::Retry) {
            ShowDriveOf(pickedFolder_.isEmpty() ? initialFolder_ : pickedFolder_);
            return;
        }
    }
    PointFolderList(drive);
}

void frmSetPath::OKButton_Click() {
    accept();
}

void frmSetPath::CancelButton_Click() {
    pickedFolder_ = initialFolder_;
    PointFolderList(initialFolder_);
    pickedFolder_ = initialFolder_;
    reject();
}

void frmSetPath::Listen() {
    const QModelIndex chosen = ui->filSentSel->currentIndex();
    if (chosen.isValid())
        ListenTo(*player_, prompter_, files_->filePath(chosen));
}

void frmSetPath::done(int result) {
    player_->Stop();
    pickedFolder_ = WithoutLastSlash(pickedFolder_);
    QDialog::done(result);
}

} // namespace kr471
