#include "sentence/frm_set_path.h"

#include "audio/ui/listen.h"
#include "audio/ui/sound_player.h"

#include "data/document.h"
#include "platform/call_unless_stopped.h"
#include "platform/drive_list.h"
#include "platform/file_system.h"
#include "platform/log_categories.h"
#include "platform/prompter.h"
#include "sentence/file_work_job.h"
#include "sentence/sentence_table.h"

#include "ui_frm_set_path.h"
#include "widgets/button_keys.h"

#include <QAction>
#include <QFileSystemModel>
#include <QLabel>
#include <QLoggingCategory>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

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
      ui(std::make_unique<Ui::frmSetPath>()), runner_(this, prompter) {
    ui->setupUi(this);
    // The drives of the last list taken; one that did not answer then says so beside its name.
    for (const DriveInfo& d : drives_.ListDrives()) {
        ui->drvSetPath->addItem(d.ready || d.notReadyReason.isEmpty()
                                    ? d.name
                                    : d.name + QStringLiteral(" (") + d.notReadyReason + u')',
                                d.name);
    }
    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("lblSetPathState"));
    state_->setWordWrap(true);
    state_->hide();
    ui->layoutFolders->insertWidget(1, state_);
    settle_.setSingleShot(true);
    settle_.setInterval(SettleMs);
    connect(&settle_, &QTimer::timeout, this,
            [this] { drvSetPath_Change(ui->drvSetPath->currentIndex()); });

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
    // Arrowing through the list passes drives by: only the one it rests on is read.
    connect(ui->drvSetPath, &QComboBox::activated, this, [this] { settle_.start(); });
    connect(ui->OKButton, &QPushButton::clicked, this, &frmSetPath::OKButton_Click);
    connect(ui->CancelButton, &QPushButton::clicked, this, &frmSetPath::CancelButton_Click);
    UseButtonKeys(*this, ui->CancelButton);

    // Loading: the file list shows the sentence folder, or the program folder when that cannot
    // be listed.
    QString why;
    if (!Answers(doc_.SentenceFolder, true, &why)) {
        prompter_.Message(why, PromptIcon::Information);
        doc_.SentenceFolder = doc_.ProgramFolderSlash();
        PointFolderList(doc_.ProgramFolder());
    }
    ShowFiles(WithoutLastSlash(doc_.SentenceFolder));
}

frmSetPath::~frmSetPath() = default;

bool frmSetPath::Answers(const QString& folder, bool list, QString* errorText) {
    bool answers = false;
    QString why;
    FileWorkJob look(
        fs_, windowTitle(),
        [&answers, &why, folder, list](FileSystem& fs, Prompter&) {
            if (!list) {
                answers = fs.FolderExists(folder);
                return;
            }
            const FsValue<QStringList> listed = fs.ListFiles(folder, QStringLiteral("*"));
            answers = listed.Ok;
            why = listed.ErrorText;
        },
        FolderAnswerLimitMs(), folder);
    ShowState(QStringLiteral("Reading ") + folder + QStringLiteral(" ..."));
    runner_.Run(look);
    if (look.GaveUp()) {
        qCInfo(LogDrives) << "folder picker:" << folder << "does not answer";
        why = FolderNotAnswering(WithoutLastSlash(folder));
        notAnswering_ << WithoutLastSlash(folder);
        ShowState(why);
    } else {
        ShowState(QString());
        // A folder that answers again may be opened again.
        notAnswering_.removeAll(WithoutLastSlash(folder));
    }
    if (errorText)
        *errorText = why;
    return answers && !look.GaveUp();
}

void frmSetPath::ShowState(const QString& text) {
    state_->setText(text);
    state_->setVisible(!text.isEmpty());
}

bool frmSetPath::Avoided(const QString& path) const {
    for (const QString& folder : notAnswering_)
        if (path == folder || path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/'))
            return true;
    return false;
}

QString frmSetPath::StateText() const {
    return state_->text();
}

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
    // The folder list reads the drive's folders on a thread of its own, but cannot let go of a
    // drive that hangs there when the picker closes: it is pointed only at a drive that lists.
    if (drive != shownDrive_ && !Avoided(folder) && !Avoided(drive) &&
        (answered_.contains(drive) || Answers(drive, true))) {
        answered_ << drive;
        shownDrive_ = drive;
        folders_->setRootPath(drive);
        ui->dirSetPath->setRootIndex(folders_->index(drive));
    }
}

void frmSetPath::ShowFiles(const QString& folder) {
    if (Avoided(folder))
        return;
    files_->setRootPath(folder);
    ui->filSentSel->setRootIndex(files_->index(folder));
}

QString frmSetPath::ShownFolder() const {
    return files_->rootPath();
}

void frmSetPath::PointFolderList(const QString& folder) {
    ShowDriveOf(folder);
    if (Avoided(folder))
        return;
    // Persistent: the rows move as the folders are read.
    const QPersistentModelIndex index(folders_->index(folder));
    if (!index.isValid()) {
        dirSetPath_Change(folder);
        return;
    }
    // Open down to the folder, and the folder itself, so that its own folders show.
    QList<QPersistentModelIndex> path;
    for (QModelIndex up = index; up.isValid(); up = up.parent())
        path << QPersistentModelIndex(up);
    for (const QPersistentModelIndex& up : path)
        ui->dirSetPath->expand(up);
    if (!index.isValid())
        return;
    if (ui->dirSetPath->currentIndex() == index)
        dirSetPath_Change(folder);
    else
        ui->dirSetPath->setCurrentIndex(index);
    ui->dirSetPath->scrollTo(index);
}

void frmSetPath::SetFolder(const QString& folder) {
    initialFolder_ = WithoutLastSlash(folder);
    pickedFolder_ = initialFolder_;
    // The folder lists look at a folder on the window's thread: only at one that answers.
    Answers(initialFolder_, false);
    PointFolderList(initialFolder_);
}

void frmSetPath::dirSetPath_Change(const QString& folder) {
    pickedFolder_ = folder;
    if (!Answers(folder, false))
        pickedFolder_ = DriveOf(folder);
    if (Avoided(folder))
        return;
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
    settle_.stop();
    const QString drive = ui->drvSetPath->itemData(index).toString();
    for (;;) {
        QString why;
        if (Answers(drive, true, &why))
            break;
        if (prompter_.Ask(PromptId::RetryAfterError, why, PromptButtons::RetryCancel,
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
