#include "sentence/dlg_pc_ca.h"

#include "audio/card_sound_check.h"
#include "audio/ui/drop_conversion.h"
#include "audio/ui/listen.h"
#include "audio/ui/sound_player.h"
#include "data/document.h"
#include "platform/file_names.h"
#include "platform/ui/window_title.h"
#include "sentence/dlg_err_log.h"
#include "sentence/file_work_job.h"
#include "sentence/frm_set_path.h"
#include "widgets/box_grid.h"
#include "widgets/check_line_edit.h"
#include "widgets/screen_fit.h"

#include "ui_dlg_pc_ca.h"
#include "widgets/button_keys.h"
#include "widgets/button_order.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace kr471 {

namespace {

constexpr int Rows = 16;
constexpr int VisibleColumns = 4;

// Slots are counted from 0 inside and from 1 on screen, padded with zeros to three digits: index 0
// gives "001", index 41 gives "042".
QString SlotNumber(int index) {
    return QStringLiteral("%1").arg(index + 1, 3, 10, QChar(u'0'));
}

// The first dropped file, when the drag holds local files.
QString FirstLocalFile(const QMimeData* data) {
    // Just the first URL counts. When it is not a local file the result is empty, even if local
    // files follow it in the drag.
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return {};
    const QUrl first = data->urls().first();
    return first.isLocalFile() ? first.toLocalFile() : QString();
}

} // namespace

QString SentenceDialogTitle(const QString& settingFilePath) {
    return QStringLiteral("Card creation Sentence data copy PC -> Card : ") +
           TitleShowingAsWritten(settingFilePath);
}

dlgPcCa::dlgPcCa(Document& doc, FileSystem& fs, Prompter& prompter, DriveList& drives,
                 QWidget* editor, QWidget* parent)
    : QDialog(parent), doc_(doc), fs_(fs), prompter_(prompter), drives_(drives), editor_(editor),
      table_(doc, fs, prompter, drives), showModal_([](QDialog& d) { d.exec(); }),
      ui(std::make_unique<Ui::dlgPcCa>()), runner_(this, prompter) {
    table_.SetRunJob([this](Job& job) { runner_.Run(job); });
    // The buttons are no auto-default ones: Enter belongs to the slot boxes.
    ui->setupUi(this);
    setWindowTitle(SentenceDialogTitle(doc_.SettingFilePath));

    BoxGrid::Shape shape;
    shape.BoxName = QStringLiteral("TxtPcCa");
    shape.LabelName = QStringLiteral("lblPcCa");
    shape.Count = kr471::SlotCount;
    shape.Rows = Rows;
    shape.VisibleColumns = VisibleColumns;
    shape.WidestBoxText = QStringLiteral("WWWWWWWW.MP2");
    shape.WidestLabelText = QStringLiteral("000:");
    shape.LabelText = [](int i) { return SlotNumber(i) + u':'; };
    shape.AccessibleName = [](int i) { return QStringLiteral("Slot ") + SlotNumber(i); };
    TxtPcCa = new BoxGrid(shape, ui->fraPcCa);
    TxtPcCa->setObjectName(QStringLiteral("TxtPcCa"));
    const int fw = ui->fraPcCa->frameWidth();
    TxtPcCa->move(fw, fw);
    ui->fraPcCa->setFixedSize(TxtPcCa->width() + 2 * fw, TxtPcCa->height() + 2 * fw);

    const int count = table_.SlotCount();
    for (int i = 0; i < kr471::SlotCount; ++i) {
        CheckLineEdit* box = TxtPcCa->Box(i);
        box->setMaxLength(12);
        if (i < count) {
            box->setAcceptDrops(true);
            box->installEventFilter(this);
            continue;
        }
        // The slots the card does not have. Shown ones are left alone: they show with the grid.
        for (QWidget* w : {static_cast<QWidget*>(box), static_cast<QWidget*>(TxtPcCa->Label(i))}) {
            w->setVisible(false);
            w->setEnabled(false);
        }
    }

    ui->hscCaPc->setRange(0, count / Rows - VisibleColumns);
    ui->hscCaPc->setSingleStep(1);
    ui->hscCaPc->setPageStep(VisibleColumns);
    // It takes no focus (the .ui file says so): a change gives it to the top box of the leftmost
    // column.

    table_.SetFocusBack([this](int index) {
        const QScopedValueRollback<bool> guard(syncing_, true);
        TxtPcCa->Box(index)->setFocus(Qt::OtherFocusReason);
    });
    connect(TxtPcCa, &BoxGrid::FocusEntered, this, &dlgPcCa::TxtPcCa_GotFocus);
    connect(TxtPcCa, &BoxGrid::FocusLeft, this, &dlgPcCa::TxtPcCa_LostFocus);
    connect(TxtPcCa, &BoxGrid::TextChanged, this, &dlgPcCa::TxtPcCa_Change);
    connect(TxtPcCa, &BoxGrid::EnterPressed, this, &dlgPcCa::TxtPcCa_KeyEnter);
    connect(ui->hscCaPc, &QScrollBar::valueChanged, this, &dlgPcCa::hscCaPc_Change);
    connect(ui->cmdsentPath, &QPushButton::clicked, this, &dlgPcCa::cmdsentPath_Click);
    connect(ui->cmdPcCaAll, &QPushButton::clicked, this, [this] {
        table_.AllFile();
        Sync();
    });
    connect(ui->cmdPcCaDel, &QPushButton::clicked, this, [this] {
        table_.Delete();
        Sync();
    });
    connect(ui->cmdPcCaIns, &QPushButton::clicked, this, [this] {
        table_.Insert();
        Sync();
    });
    connect(ui->cmdPcCaMov, &QPushButton::clicked, this, [this] {
        table_.MoveForward();
        Sync();
    });
    connect(ui->cmdPcCaApp, &QPushButton::clicked, this, [this] {
        table_.Apply();
        Sync();
    });
    connect(ui->cmdPcCaOk, &QPushButton::clicked, this, &dlgPcCa::cmdPcCaOk_Click);
    connect(ui->cmdPcCaClose, &QPushButton::clicked, this, &dlgPcCa::reject);
    UseButtonKeys(*this, ui->cmdPcCaClose);
    FollowButtonOrder({{ui->cmdPcCaApp, QDialogButtonBox::ApplyRole},
                       {ui->cmdPcCaOk, QDialogButtonBox::AcceptRole},
                       {ui->cmdPcCaClose, QDialogButtonBox::RejectRole}});

    player_ = MakeListenPlayer(this, prompter_);
    actListen = MakeListenAction(this);
    connect(actListen, &QAction::triggered, this, [this] { Listen(table_.CurrentSlot()); });
    Sync();
    // The slots scroll; the path, the buttons and the column bar stay in view.
    FitIntoScreen(*this, ui->fraPcCa);
}

// Gives the editor back also when the dialog is destroyed without having gone through done.
dlgPcCa::~dlgPcCa() {
    if (editor_)
        editor_->setEnabled(true);
}

void dlgPcCa::Open() {
    if (editor_)
        editor_->setEnabled(false);
    // Qt applies modality when a window is shown, so this must come before show. Unlike exec, show
    // returns at once.
    setModal(true);
    show();
    raise();
    activateWindow();
    TxtPcCa->Box(0)->setFocus(Qt::OtherFocusReason);
}

void dlgPcCa::Sync() {
    const QScopedValueRollback<bool> guard(syncing_, true);
    for (int i = 0; i < table_.SlotCount(); ++i) {
        CheckLineEdit* box = TxtPcCa->Box(i);
        const QString text = table_.BoxText(i);
        if (box->text() != text) {
            const QSignalBlocker quiet(box);
            box->setText(text);
        }
    }
    // Looked for where Apply takes them from: the local copies, never the sentence folder.
    const SentenceFiles& files = table_.Files();
    marks_.Update(
        table_.SlotCount(), [this](int i) { return TxtPcCa->Box(i); },
        [this](int i) { return table_.BoxText(i); }, {files.WorkFolder(), files.TargetFolder()});
    lengthTips_.Update(
        table_.SlotCount(), [this](int i) { return TxtPcCa->Box(i); },
        [this](int i) { return table_.BoxText(i); }, {files.WorkFolder(), files.TargetFolder()});
    ui->cmdPcCaApp->setEnabled(table_.ApplyEnabled());
    ui->lblsentPath->setText(table_.PathLabel());
    const int focus = table_.Focus();
    if (focus >= 0) {
        if (TxtPcCa->ShowColumnOf(focus)) {
            const QSignalBlocker quiet(ui->hscCaPc);
            ui->hscCaPc->setValue(TxtPcCa->FirstColumn());
        }
        if (isVisible() && QApplication::focusWidget() != TxtPcCa->Box(focus))
            TxtPcCa->Box(focus)->setFocus(Qt::OtherFocusReason);
    }
}

void dlgPcCa::TxtPcCa_GotFocus(int index) {
    if (syncing_ || closed_)
        return;
    table_.FocusBox(index);
    Sync();
}

void dlgPcCa::TxtPcCa_LostFocus(int index) {
    if (syncing_ || closed_ || !isVisible())
        return;
    table_.LeaveBox(index);
    marks_.Forget(index); // its file may have been copied anew
    Sync();
}

void dlgPcCa::TxtPcCa_Change(int index) {
    if (syncing_)
        return;
    // The table may hold something other than what was typed; Sync then writes the table's text
    // back into the box.
    table_.BoxTextChanged(index, TxtPcCa->Box(index)->text());
    Sync();
}

void dlgPcCa::TxtPcCa_KeyEnter(int index) {
    table_.EnterKey(index);
    Sync();
}

void dlgPcCa::hscCaPc_Change(int value) {
    // The columns move first, so that the box which gets the focus is already in view when Sync
    // looks for it.
    TxtPcCa->ShowColumns(value);
    table_.Scroll(value);
    Sync();
}

bool dlgPcCa::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop &&
        type != QEvent::ContextMenu)
        return QDialog::eventFilter(watched, event);
    auto* box = qobject_cast<CheckLineEdit*>(watched);
    bool numbered = false;
    // The index comes from the object name: "TxtPcCa_7" gives 7. The comparison with Box(index)
    // below keeps out a widget that merely has a similar name.
    const int index = box ? box->objectName().section(u'_', 1).toInt(&numbered) : -1;
    if (!numbered || index < 0 || index >= TxtPcCa->Count() || TxtPcCa->Box(index) != box)
        return QDialog::eventFilter(watched, event);
    if (type == QEvent::ContextMenu) {
        TxtPcCa_ContextMenu(index, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return TxtPcCa_Drop(index, event);
}

void dlgPcCa::TxtPcCa_ContextMenu(int index, const QPoint& at) {
    // The box's own editing items, and Listen on top.
    std::unique_ptr<QMenu> menu(TxtPcCa->Box(index)->createStandardContextMenu());
    // A separate action is made because it carries this box's index and enabled state. The menu is
    // its parent and deletes it.
    QAction* listen = new QAction(actListen->text(), menu.get());
    listen->setShortcut(actListen->shortcut());
    listen->setEnabled(!table_.BoxText(index).isEmpty());
    connect(listen, &QAction::triggered, this, [this, index] { Listen(index); });
    // Once Listen is in front, the former first item is at position 1, so the separator lands
    // between the two. On an empty menu value(0) is null, which makes insertAction append.
    menu->insertAction(menu->actions().value(0), listen);
    menu->insertSeparator(menu->actions().value(1));
    menu->exec(at);
}

void dlgPcCa::Listen(int index) {
    const QString name = table_.BoxText(index).trimmed();
    if (name.isEmpty()) {
        player_->Stop();
        return;
    }
    // The copy on its way to the project first: it is what Apply will use. Looked for off the
    // window's thread: the sentence folder may lie on a card.
    const SentenceFiles& files = table_.Files();
    QString path = JoinPath(doc_.SentenceFolder, name);
    FileWorkJob look(
        fs_, QStringLiteral("Sentence file"),
        [&path, name,
         folders = QStringList{files.WorkFolder(), doc_.SentenceFolder, files.TargetFolder()}](
            FileSystem& fs, Prompter&) {
            for (const QString& folder : folders) {
                const FsValue<QString> found = FindFileName(fs, folder, name);
                if (found && !found.Value.isEmpty()) {
                    path = JoinPath(folder, found.Value);
                    return;
                }
            }
        },
        0, name);
    runner_.Run(look);
    if (look.GaveUp())
        return;
    ListenTo(*player_, prompter_, path);
}

bool dlgPcCa::TxtPcCa_Drop(int index, QEvent* event) {
    auto* drop = static_cast<QDropEvent*>(event);
    const QString path = FirstLocalFile(drop->mimeData());
    // The file is copied: a move would have the file manager delete it after the drop.
    if (path.isEmpty() || index >= table_.SlotCount() ||
        !drop->possibleActions().testFlag(Qt::CopyAction)) {
        drop->ignore(); // no drop is possible here
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (event->type() != QEvent::Drop)
        return true;
    // The check reads the file where it lies, which may hang: after the drop has ended, as a job.
    QMetaObject::invokeMethod(
        this, [this, index, path] { CheckDropped(index, path); }, Qt::QueuedConnection);
    return true;
}

void dlgPcCa::CheckDropped(int index, const QString& path) {
    if (closed_ || !isVisible())
        return;
    QString refusal;
    FileWorkJob check(
        fs_, QStringLiteral("Sentence file"),
        [&refusal, path](FileSystem& fs, Prompter&) { refusal = CardSoundRefusal(fs, path); }, 0,
        FileNamePart(path));
    runner_.Run(check);
    // Stopped while the file was read: nothing is dropped.
    if (check.GaveUp() || closed_ || !isVisible())
        return;
    if (refusal.isEmpty()) {
        table_.Drop(index, path);
        marks_.Forget(index); // a file of the same name may have been replaced
        Sync();
        return;
    }
    ConvertDropped(index, path, refusal);
}

void dlgPcCa::ConvertDropped(int index, const QString& path, const QString& refusal) {
    if (closed_ || !isVisible())
        return;
    // The names the made file must not take, listed once here as a job: the conversion asks
    // them on its own thread, where a folder that hangs could not be given up on.
    QStringList inFolders;
    const SentenceFiles& files = table_.Files();
    FileWorkJob list(
        fs_, QStringLiteral("Sentence file"),
        [&inFolders, folders = QStringList{files.WorkFolder(), doc_.SentenceFolder,
                                           files.TargetFolder()}](FileSystem& fs, Prompter&) {
            for (const QString& folder : folders)
                if (const FsValue<QStringList> names = fs.ListFiles(folder, QStringLiteral("*")))
                    inFolders += names.Value;
        },
        0, FileNamePart(path));
    runner_.Run(list);
    // Stopped while a folder was listed: nothing is converted or dropped.
    if (list.GaveUp() || closed_ || !isVisible())
        return;
    // Made aside and then dropped as it is, so that it reaches SoundTmp as any dropped file does.
    const QTemporaryDir made;
    const DropChoice choice = OfferConversion(
        this, fs_, prompter_, path, refusal, made.path(),
        [this, inFolders](const QString& name) { return SentenceNameInUse(name, inFolders); });
    // The question and the conversion's progress window had the keyboard; the window manager
    // need not hand it back to the dialog when they go.
    activateWindow();
    if (choice.What == DropChoice::Nothing)
        return;
    table_.Drop(index, choice.What == DropChoice::Converted ? choice.Path : path);
    marks_.Forget(index);
    Sync();
}

bool dlgPcCa::SentenceNameInUse(const QString& name, const QStringList& inFolders) const {
    // A new name must not replace a file that another slot has, on the way or in the project.
    for (const SentenceSlot& slot : doc_.WorkSetting.Slots)
        if (slot.FileName.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return inFolders.contains(name, Qt::CaseInsensitive);
}

void dlgPcCa::cmdsentPath_Click() {
    // The table calls this back when it wants a folder. showModal_ must not return before the
    // picker is finished, as the picked folder is read right after it. After the Cancel button
    // that is the initial folder again.
    table_.PathSet([this](const QString& initial) {
        frmSetPath picker(doc_, fs_, prompter_, drives_, this);
        picker.SetFolder(initial);
        showModal_(picker);
        return picker.PickedFolder();
    });
    Sync();
}

void dlgPcCa::cmdPcCaOk_Click() {
    // Apply comes before the closing steps and stands even if the table then refuses to close.
    table_.Apply();
    accept();
}

void dlgPcCa::ShowMissingFiles() {
    dlgErrLog list(table_.Files().MissingSentenceFiles(), this);
    showModal_(list);
}

void dlgPcCa::CloseFromEditor() {
    // The document is gone already: what a box still shows is not stored into the new one.
    byEditor_ = true;
    if (isVisible())
        reject();
}

void dlgPcCa::done(int result) {
    if (closed_)
        return;
    if (runner_.Running()) {
        // A copy runs under a handler that goes on when it ends: it is stopped, and the close
        // comes once it has.
        runner_.RequestStop();
        QTimer::singleShot(20, this, [this, result] { done(result); });
        return;
    }
    player_->Stop();
    // What the box with the focus shows counts, also when the close box is used.
    if (table_.Focus() >= 0 && !byEditor_)
        table_.LeaveBox(table_.Focus());
    if (!table_.Close([this] { ShowMissingFiles(); })) {
        Sync();
        return;
    }
    closed_ = true;
    if (editor_)
        editor_->setEnabled(true);
    QDialog::done(result);
}

} // namespace kr471
