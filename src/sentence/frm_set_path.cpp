/*
 * Lets the user pick a folder from a drive box and a folder tree filled level by level, beside a
 * list of the picked folder's files. Folders are read by jobs with a time limit, run through
 * runner_ by Answers and List; those given up on are kept in notAnswering_, which Avoided tests.
 * PointFolderList opens the tree down to a folder and leads to dirSetPath_Change, which sets
 * pickedFolder_ and refills the file list. The dialog can be closed while a look is running, so
 * code that follows a look tests closing_ before it goes on.
 */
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
#include <QDir>
#include <QFileIconProvider>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kr471 {

namespace {

// "/media/x/" becomes "/media/x", while "/" stays as it is.
QString WithoutLastSlash(QString folder) {
    if (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

// Avoids a double slash at the root: "/" and "a" give "/a". With an empty name it returns the
// folder ending in one slash, the prefix ItemOf compares with.
QString Joined(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// What a row of the folder list holds beside its name.
constexpr int PathRole = Qt::UserRole;
// True once the row's own folders have been added; a new row has no value here, which reads as
// false.
constexpr int ListedRole = Qt::UserRole + 1;

} // namespace

frmSetPath::frmSetPath(Document& doc, FileSystem& fs, Prompter& prompter, DriveList& drives,
                       QWidget* parent)
    : QDialog(parent), doc_(doc), fs_(fs), prompter_(prompter), drives_(drives),
      ui(std::make_unique<Ui::frmSetPath>()), runner_(this, prompter) {
    ui->setupUi(this);
    // The drives of the last list taken; one that did not answer then says so beside its name.
    for (const DriveInfo& d : drives_.ListDrives()) {
        // The bare name goes in as item data, so findData still finds a drive whose visible text
        // carries a reason.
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
    // Starting a running timer begins its interval again, so several quick choices end in one
    // look, at the last drive chosen.
    settle_.setSingleShot(true);
    settle_.setInterval(SettleMs);
    connect(&settle_, &QTimer::timeout, this, [this] {
        // Not inside another look: that would wait for this one on the window's thread.
        if (runner_.Running())
            settle_.start();
        else
            drvSetPath_Change(ui->drvSetPath->currentIndex());
    });

    // Both lists are filled from listings made off the window's thread (List).
    ui->dirSetPath->setColumnCount(1);
    ui->dirSetPath->setHeaderHidden(true);
    ui->dirSetPath->setUniformRowHeights(true);
    connect(ui->dirSetPath, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // One that could not be listed stays closed, to be opened again.
        if (!Fill(item, item->data(0, PathRole).toString()))
            item->setExpanded(false);
    });
    // It shows what the folder holds; a file may be chosen only to listen to it.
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
                // The index is invalid when no row is current, as after setCurrentItem(nullptr) in
                // PointFolderList, which then calls dirSetPath_Change itself.
                if (current.isValid())
                    dirSetPath_Change(current.data(PathRole).toString());
            });
    // Arrowing through the list passes drives by: only the one it rests on is read.
    connect(ui->drvSetPath, &QComboBox::activated, this, [this] { settle_.start(); });
    connect(ui->OKButton, &QPushButton::clicked, this, &frmSetPath::OKButton_Click);
    connect(ui->CancelButton, &QPushButton::clicked, this, &frmSetPath::CancelButton_Click);
    UseButtonKeys(*this, ui->CancelButton);

    // Loading: the file list shows the sentence folder, or the program folder when that cannot
    // be listed.
    QString why;
    // Listing is asked for, not mere existence, since the files are to be shown. The fallback is
    // written into the document at once, before the user picks anything.
    if (!Answers(doc_.SentenceFolder, true, &why)) {
        prompter_.Message(why, PromptIcon::Information);
        doc_.SentenceFolder = doc_.ProgramFolderSlash();
        PointFolderList(doc_.ProgramFolder());
    }
    ShowFiles(WithoutLastSlash(doc_.SentenceFolder));
}

frmSetPath::~frmSetPath() = default;

// Looks at folder through a job and returns whether it could be listed (list true) or exists (list
// false). A look given up on counts as no answer, and errorText then gets the text for a folder
// that does not answer. As a side effect it keeps notAnswering_ up to date, which some callers
// rely on more than on the result.
bool frmSetPath::Answers(const QString& folder, bool list, QString* errorText) {
    if (closing_)
        return false;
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
        // The same folder can get in more than once; removeAll below takes out every copy.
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

QList<FolderListing> frmSetPath::List(const QStringList& folders) {
    // While the picker closes no new look may start, or done would go on waiting for the next one.
    if (closing_ || folders.isEmpty())
        return {};
    FolderListingJob look(windowTitle(), folders, FolderAnswerLimitMs());
    ShowState(QStringLiteral("Reading ") + folders.last() + QStringLiteral(" ..."));
    runner_.Run(look);
    // A look given up on because the picker closes says nothing of the folder.
    if (!look.GaveUpOn().isEmpty() && !closing_) {
        const QString folder = WithoutLastSlash(look.GaveUpOn());
        qCInfo(LogDrives) << "folder picker:" << folder << "does not answer";
        notAnswering_ << folder;
        ShowState(FolderNotAnswering(folder));
    } else {
        ShowState(QString());
    }
    // A folder that came back with an error, such as one without read permission, did answer, so
    // it is no longer avoided.
    for (const FolderListing& listing : look.Listings())
        notAnswering_.removeAll(WithoutLastSlash(listing.Folder));
    return look.Listings();
}

// Adds a row's folders the first time they are needed. ListedRole is set only after a good
// listing, so a failed one is tried again at the next opening, while a listed folder is neither
// read nor filled twice.
bool frmSetPath::Fill(QTreeWidgetItem* item, const QString& folder) {
    if (item && item->data(0, ListedRole).toBool())
        return true;
    const QList<FolderListing> listed = List({folder});
    if (listed.isEmpty() || !listed.first().Ok)
        return false;
    AddRows(item, listed.first());
    return true;
}

void frmSetPath::AddRows(QTreeWidgetItem* item, const FolderListing& listing) {
    const QIcon icon = QFileIconProvider().icon(QFileIconProvider::Folder);
    QList<QTreeWidgetItem*> rows;
    for (const QString& name : listing.Folders) {
        auto* row = new QTreeWidgetItem(QStringList{name});
        row->setIcon(0, icon);
        row->setData(0, PathRole, Joined(listing.Folder, name));
        // Whether it holds folders is known once it is opened.
        row->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        rows << row;
    }
    // Without an item the rows become the top level, the folders of the drive itself. Either way
    // the tree takes ownership of them.
    if (!item) {
        ui->dirSetPath->addTopLevelItems(rows);
        return;
    }
    item->addChildren(rows);
    item->setData(0, ListedRole, true);
    // Now that its folders are known, a row without any loses its opening arrow.
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// Walks from the drive's top rows down to folder, filling each level on the way. With "/media/x"
// shown, "/media/x/a/b" loses the prefix "/media/x/" and leaves "a" and "b": "a" is sought among
// the top rows, then filled, and "b" is sought among its children. The drive's own folder has no
// row and gives null.
QTreeWidgetItem* frmSetPath::ItemOf(const QString& folder) {
    if (shownDrive_.isEmpty() || !folder.startsWith(Joined(shownDrive_, QString())))
        return nullptr;
    const QStringList names =
        folder.mid(Joined(shownDrive_, QString()).size()).split(u'/', Qt::SkipEmptyParts);
    QTreeWidgetItem* item = nullptr;
    for (const QString& name : names) {
        if (item && !Fill(item, item->data(0, PathRole).toString()))
            return nullptr;
        const int count = item ? item->childCount() : ui->dirSetPath->topLevelItemCount();
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem* row = item ? item->child(i) : ui->dirSetPath->topLevelItem(i);
            if (row->text(0) == name)
                next = row;
        }
        // A name can be missing because the folder is gone or because it begins with ".", which
        // ListFolder leaves out.
        if (!next)
            return nullptr;
        item = next;
    }
    return item;
}

// Covers everything inside a listed folder as well. The slash is added only where the folder lacks
// one, so "/media/x" does not match "/media/x2", and "/" matches every absolute path.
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
    // A drive the box has no entry for is added, so that the box can name the drive of the folder
    // shown.
    if (at < 0) {
        ui->drvSetPath->addItem(drive, drive);
        at = ui->drvSetPath->count() - 1;
    }
    ui->drvSetPath->setCurrentIndex(at);
    // The tree is kept when it already shows this drive, so opened rows stay open.
    if (drive == shownDrive_ || Avoided(folder) || Avoided(drive))
        return;
    const QList<FolderListing> listed = List({drive});
    if (listed.isEmpty() || !listed.first().Ok)
        return;
    // The old rows go only after the new drive has been listed; a failure leaves the tree and
    // shownDrive_ matching each other. Row pointers taken before this are invalid afterwards.
    ui->dirSetPath->clear();
    shownDrive_ = drive;
    AddRows(nullptr, listed.first());
}

void frmSetPath::ShowFiles(const QString& folder) {
    if (Avoided(folder))
        return;
    const QString shown = QDir::cleanPath(folder);
    const QList<FolderListing> listed = List({shown});
    if (closing_)
        return;
    // Set even if the listing failed: the list is then empty and stands for this folder, not for
    // the one before.
    shownFiles_ = shown;
    ui->filSentSel->clear();
    if (listed.isEmpty() || !listed.first().Ok)
        return;
    const QIcon icon = QFileIconProvider().icon(QFileIconProvider::File);
    for (const QString& name : listed.first().Files)
        ui->filSentSel->addItem(new QListWidgetItem(icon, name));
}

QString frmSetPath::ShownFolder() const {
    return shownFiles_;
}

// Shows folder in all three lists and makes it the picked one. The steps that look at a folder can
// end in a time-out or a close, so Avoided and closing_ are tested again after them.
void frmSetPath::PointFolderList(const QString& folder) {
    ShowDriveOf(folder);
    if (Avoided(folder) || closing_)
        return;
    if (!shownDrive_.isEmpty() && folder == shownDrive_) {
        // The drive's own folder is the top of the list, no row of it.
        ui->dirSetPath->setCurrentItem(nullptr);
        // Clearing the current row passes no folder on, so the change is reported by hand.
        dirSetPath_Change(folder);
        return;
    }
    QTreeWidgetItem* item = ItemOf(folder);
    if (Avoided(folder) || closing_)
        return;
    // A folder without a row, such as a hidden one, can still be picked; only the tree does not
    // point to it.
    if (!item) {
        dirSetPath_Change(folder);
        return;
    }
    // Open down to the folder, and the folder itself, so that its own folders show.
    if (!Fill(item, folder) && (Avoided(folder) || closing_))
        return;
    // Expanding a row calls Fill again through itemExpanded; for rows already listed it returns at
    // once, so no folder appears twice.
    for (QTreeWidgetItem* up = item; up; up = up->parent())
        up->setExpanded(true);
    // Setting the row that is already current emits no signal, so the handler is called directly.
    if (ui->dirSetPath->currentItem() == item)
        dirSetPath_Change(folder);
    else
        ui->dirSetPath->setCurrentItem(item);
    ui->dirSetPath->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

// The result of Answers is not needed: a folder given up on is now in notAnswering_, which makes
// PointFolderList stop early, and pickedFolder_ already holds it. initialFolder_ is what Cancel
// goes back to.
void frmSetPath::SetFolder(const QString& folder) {
    initialFolder_ = WithoutLastSlash(folder);
    pickedFolder_ = initialFolder_;
    // The folder lists look at a folder on the window's thread: only at one that answers.
    Answers(initialFolder_, false);
    PointFolderList(initialFolder_);
}

void frmSetPath::dirSetPath_Change(const QString& folder) {
    if (closing_)
        return;
    pickedFolder_ = folder;
    // A folder that cannot be reached is replaced by its drive: with "/media/x/gone" missing on
    // the drive "/media/x", the latter is picked.
    if (!Answers(folder, false))
        pickedFolder_ = DriveOf(folder);
    // After a time-out the lists stay as they are, since reading on could hang again; a folder
    // that is merely missing goes on to show its drive's files.
    if (Avoided(folder))
        return;
    ShowFiles(pickedFolder_);
    ShowDriveOf(pickedFolder_);
}

void frmSetPath::ChooseDrive(const QString& mountPoint) {
    const int at = ui->drvSetPath->findData(mountPoint);
    if (at < 0)
        return;
    // This does not emit activated, so the timer does not start and the drive is read at once by
    // the call below.
    ui->drvSetPath->setCurrentIndex(at);
    drvSetPath_Change(at);
}

void frmSetPath::drvSetPath_Change(int index) {
    // A call from ChooseDrive may find the timer still pending; left running, it would read the
    // drive a second time.
    settle_.stop();
    const QString drive = ui->drvSetPath->itemData(index).toString();
    for (;;) {
        QString why;
        if (Answers(drive, true, &why))
            break;
        if (prompter_.Ask(PromptId::RetryAfterError, why, PromptButtons::RetryCancel,
                          PromptIcon::Information) != PromptAnswer::Retry) {
            // Giving up puts the box back on the drive of the folder picked so far, or of the
            // first folder if none is picked yet.
            ShowDriveOf(pickedFolder_.isEmpty() ? initialFolder_ : pickedFolder_);
            return;
        }
    }
    PointFolderList(drive);
}

void frmSetPath::OKButton_Click() {
    // pickedFolder_ has followed each change already, so accepting only has to close the dialog.
    accept();
}

void frmSetPath::CancelButton_Click() {
    pickedFolder_ = initialFolder_;
    PointFolderList(initialFolder_);
    // Set again because PointFolderList can reach dirSetPath_Change, which puts the drive there if
    // the folder does not answer.
    pickedFolder_ = initialFolder_;
    reject();
}

// The path is built from shownFiles_, not pickedFolder_, which can move on without the file list
// being refilled.
void frmSetPath::Listen() {
    const QListWidgetItem* chosen = ui->filSentSel->currentItem();
    if (chosen)
        ListenTo(*player_, prompter_, Joined(shownFiles_, chosen->text()));
}

void frmSetPath::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Once the tree has its size, the folder held stands in its middle.
    QTimer::singleShot(0, this, [this] {
        if (QTreeWidgetItem* held = ui->dirSetPath->currentItem())
            ui->dirSetPath->scrollToItem(held, QAbstractItemView::PositionAtCenter);
    });
}

void frmSetPath::done(int result) {
    if (runner_.Running()) {
        // A look runs under a handler that goes on when it ends: it is given up on, and the close
        // comes once it has. The look itself may stay inside a volume that hangs; nobody waits.
        closing_ = true;
        runner_.RequestStop();
        // done calls itself every 20 ms until the runner is idle, keeping the result it was given;
        // in the meantime closing_ makes Answers and List return at once.
        QTimer::singleShot(20, this, [this, result] { done(result); });
        return;
    }
    // Cleared because every look would be refused if the picker were shown again.
    closing_ = false;
    player_->Stop();
    // A caller that reads the picked folder after the close finds it without a closing slash,
    // except for "/".
    pickedFolder_ = WithoutLastSlash(pickedFolder_);
    QDialog::done(result);
}

} // namespace kr471
