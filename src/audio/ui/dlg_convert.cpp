/*
 * Builds and runs the window that converts a list of recordings into sentence files. The list box
 * itself holds the state: AddFiles fills it, UpdateButtons follows it, and cmdConvert_Click copies
 * it into a ConvertJob for JobRunner. Rows, sources and results are matched by index, which
 * decides what leaves the list and how ConvertSummaryText names each file. The pickers are held as
 * functions, so that SetPickers can put others in place of Qt's file windows.
 */
#include "audio/ui/dlg_convert.h"

#include "audio/convert_job.h"
#include "platform/file_names.h"
#include "platform/file_system.h"
#include "platform/prompter.h"
#include "platform/ui/job_progress_window.h"
#include "platform/ui/job_runner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kr471 {

namespace {

// Suffixes stand in both cases for platforms where the pattern match heeds letter case. The second
// entry shows all files.
const QString RecordingFilter = QStringLiteral(
    "Sound files (*.wav *.WAV *.mp3 *.MP3 *.m4a *.M4A *.aac *.AAC *.flac *.FLAC *.ogg *.OGG *.opus "
    "*.OPUS *.mp2 *.MP2 *.wma *.WMA *.aif *.aiff *.AIF *.AIFF *.amr *.AMR);;All files (*)");

QString Files(qsizetype n) {
    return n == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(n);
}

} // namespace

// Joins up to three paragraphs: made, failed and untried. results[i] must belong to sources[i],
// and results may be the shorter of the two but not the longer.
QString ConvertSummaryText(const QStringList& sources, const std::vector<ConvertResult>& results,
                           const QString& folder) {
    QStringList made;
    QStringList failed;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (results[i].Made())
            made << results[i].Name + QStringLiteral(" from ") +
                        FileNamePart(sources[qsizetype(i)]);
        else
            failed << results[i].Error;
    }
    QStringList parts;
    parts << Files(made.size()) + QStringLiteral(" made in ") + QDir::toNativeSeparators(folder) +
                 (made.isEmpty() ? QStringLiteral(".") : QStringLiteral(":\n") + made.join(u'\n'));
    if (!failed.isEmpty())
        parts << Files(failed.size()) + QStringLiteral(" not converted:\n") + failed.join(u'\n');
    // A cancelled run has results only for the files it got to: 5 sources with 3 results leave 2
    // untried.
    const qsizetype untried = sources.size() - qsizetype(results.size());
    if (untried > 0)
        parts << QStringLiteral("Cancelled: ") + Files(untried) + QStringLiteral(" not converted.");
    return parts.join(QStringLiteral("\n\n"));
}

dlgConvert::dlgConvert(FileSystem& fs, Prompter& prompter, const QString& folder, QWidget* parent)
    : QDialog(parent), fs_(fs), prompter_(prompter), lastFolder_(folder) {
    setObjectName(QStringLiteral("dlgConvert"));
    setWindowTitle(QStringLiteral("Convert audio files"));
    // Both default pickers return something empty when the user cancels, and the click handlers
    // take that as no change.
    pickFiles_ = [](QWidget* p, const QString& from) {
        return QFileDialog::getOpenFileNames(p, QStringLiteral("Sound files to convert"), from,
                                             RecordingFilter);
    };
    pickFolder_ = [](QWidget* p, const QString& from) {
        return QFileDialog::getExistingDirectory(p, QStringLiteral("Folder for the sentence files"),
                                                 from);
    };

    // Takes any widget type and returns the same pointer type, so a widget is made, named and
    // stored in one statement.
    auto named = [this](auto* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    lstFiles = named(new QListWidget(this), "lstFiles");
    lstFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstFiles->setMinimumSize(420, 180);
    cmdAdd = named(new QPushButton(QStringLiteral("Add files..."), this), "cmdAdd");
    cmdRemove = named(new QPushButton(QStringLiteral("Remove"), this), "cmdRemove");
    txtFolder = named(new QLineEdit(QDir::toNativeSeparators(folder), this), "txtFolder");
    cmdFolder = named(new QPushButton(QStringLiteral("Browse..."), this), "cmdFolder");
    cmbBitRate = named(new QComboBox(this), "cmbBitRate");
    // The number travels as item data and Options reads it from there, so the shown text can
    // change freely.
    for (int rate : AllowedBitRates())
        cmbBitRate->addItem(QStringLiteral("%1 kbit/s").arg(rate), rate);
    cmbRate = named(new QComboBox(this), "cmbRate");
    // Written out here, while the converter tests the rate against AllowedSampleRates: a rate
    // added there does not appear in this box by itself.
    cmbRate->addItem(QStringLiteral("44.1 kHz"), 44100);
    cmbRate->addItem(QStringLiteral("32 kHz"), 32000);
    chkLevel =
        named(new QCheckBox(QStringLiteral("Even out the loudness (EBU R128)"), this), "chkLevel");
    cmdConvert = named(new QPushButton(QStringLiteral("Convert"), this), "cmdConvert");
    cmdClose = named(new QPushButton(QStringLiteral("Close"), this), "cmdClose");
    cmdConvert->setDefault(true);

    auto* filesLabel = new QLabel(QStringLiteral("&Recordings:"), this);
    filesLabel->setBuddy(lstFiles);
    auto* fileButtons = new QVBoxLayout;
    fileButtons->addWidget(cmdAdd);
    fileButtons->addWidget(cmdRemove);
    fileButtons->addStretch();
    auto* filesRow = new QHBoxLayout;
    filesRow->addWidget(lstFiles, 1);
    filesRow->addLayout(fileButtons);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(txtFolder, 1);
    folderRow->addWidget(cmdFolder);
    auto* form = new QFormLayout;
    // A row of two widgets takes no mnemonic of its own: the label points at the folder box.
    auto* folderLabel = new QLabel(QStringLiteral("&Target folder:"), this);
    folderLabel->setBuddy(txtFolder);
    form->addRow(folderLabel, folderRow);
    form->addRow(QStringLiteral("&Bit rate:"), cmbBitRate);
    form->addRow(QStringLiteral("&Sampling frequency:"), cmbRate);
    form->addRow(QString(), chkLevel);
    txtFolder->setAccessibleName(QStringLiteral("Target folder"));
    cmbBitRate->setAccessibleName(QStringLiteral("Bit rate"));
    cmbRate->setAccessibleName(QStringLiteral("Sampling frequency"));
    lstFiles->setAccessibleName(QStringLiteral("Recordings"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdConvert);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filesLabel);
    layout->addLayout(filesRow);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(cmdAdd, &QPushButton::clicked, this, &dlgConvert::cmdAdd_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &dlgConvert::cmdRemove_Click);
    connect(cmdFolder, &QPushButton::clicked, this, &dlgConvert::cmdFolder_Click);
    connect(cmdConvert, &QPushButton::clicked, this, &dlgConvert::cmdConvert_Click);
    connect(cmdClose, &QPushButton::clicked, this, &dlgConvert::reject);
    connect(lstFiles, &QListWidget::itemSelectionChanged, this, &dlgConvert::UpdateButtons);
    UpdateButtons();
}

void dlgConvert::SetPickers(PickFiles files, PickFolder folder) {
    pickFiles_ = std::move(files);
    pickFolder_ = std::move(folder);
}

void dlgConvert::AddFiles(const QStringList& files) {
    for (const QString& f : files) {
        // Paths are compared as whole text, so one file under two spellings is listed twice.
        if (!lstFiles->findItems(f, Qt::MatchExactly).isEmpty())
            continue;
        lstFiles->addItem(f);
        // The next file picker opens in the folder of the file added last; a pick of duplicates
        // alone leaves it unchanged.
        lastFolder_ = QFileInfo(f).absolutePath();
    }
    UpdateButtons();
}

// Fields without a widget here, such as MaxSeconds, keep the defaults of ConvertOptions.
ConvertOptions dlgConvert::Options() const {
    ConvertOptions options;
    options.BitRate = cmbBitRate->currentData().toInt();
    options.SampleRate = cmbRate->currentData().toInt();
    options.Level = chkLevel->isChecked();
    return options;
}

// Must be called after a change to the rows, because only the selection signal is connected to it.
void dlgConvert::UpdateButtons() {
    cmdRemove->setEnabled(!lstFiles->selectedItems().isEmpty());
    cmdConvert->setEnabled(lstFiles->count() > 0);
}

void dlgConvert::cmdAdd_Click() {
    AddFiles(pickFiles_(this, lastFolder_));
}

void dlgConvert::cmdRemove_Click() {
    // Deleting a QListWidgetItem also takes it out of its list box. selectedItems returns a list
    // of its own, so the removal does not disturb the loop over it.
    qDeleteAll(lstFiles->selectedItems());
    UpdateButtons();
}

void dlgConvert::cmdFolder_Click() {
    const QString picked = pickFolder_(this, QDir::fromNativeSeparators(txtFolder->text()));
    if (!picked.isEmpty())
        txtFolder->setText(QDir::toNativeSeparators(picked));
}

void dlgConvert::cmdConvert_Click() {
    const QString folder = QDir::fromNativeSeparators(txtFolder->text().trimmed());
    // Checked here although ConvertSound would create the folder: a mistyped name is reported
    // instead of becoming a new folder.
    if (folder.isEmpty() || !fs_.FolderExists(folder)) {
        prompter_.Message(QStringLiteral("The target folder does not exist: ") + txtFolder->text(),
                          PromptIcon::Information);
        return;
    }
    QStringList sources;
    // Taken in row order, which the removal after the run depends on.
    for (int i = 0; i < lstFiles->count(); ++i)
        sources << lstFiles->item(i)->text();
    ConvertJob job(fs_, sources, folder, Options());
    JobRunner runner(this, prompter_);
    runner.Run(job);
    // Row i still has to stand for results[i] here. The loop below runs from the last result down,
    // because deleting row 0 first would move row 1 to 0, and the next index would hit the wrong
    // row.
    const std::vector<ConvertResult>& results = job.Results();
    // What was made leaves the list; what failed or was not tried stays for another go.
    for (std::size_t i = results.size(); i-- > 0;)
        if (results[i].Made())
            delete lstFiles->item(int(i));
    UpdateButtons();
    // The sizes are compared too: after a cancel, the results at hand may all be made, and with no
    // results at all all_of is true.
    const bool allMade = results.size() == std::size_t(sources.size()) &&
                         std::all_of(results.begin(), results.end(),
                                     [](const ConvertResult& r) { return r.Made(); });
    prompter_.Message(ConvertSummaryText(sources, results, folder),
                      allMade ? PromptIcon::Information : PromptIcon::Warning);
}

} // namespace kr471
