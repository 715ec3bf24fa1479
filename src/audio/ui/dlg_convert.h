#pragma once

#include "audio/sound_converter.h"

#include <QDialog>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kr471 {

class FileSystem;
class Prompter;

// The text of the summary after a conversion into folder: what was made from what, what failed
// and why, and how many files a Cancel left untried.
QString ConvertSummaryText(const QStringList& sources, const std::vector<ConvertResult>& results,
                           const QString& folder);

// "Convert audio files...": recordings in, sentence files the unit plays out.
class dlgConvert : public QDialog {
    Q_OBJECT
public:
    // How files and the folder are picked: Qt's file dialogs, unless a test says otherwise.
    using PickFiles = std::function<QStringList(QWidget* parent, const QString& folder)>;
    using PickFolder = std::function<QString(QWidget* parent, const QString& folder)>;

    dlgConvert(FileSystem& fs, Prompter& prompter, const QString& folder,
               QWidget* parent = nullptr);

    void SetPickers(PickFiles files, PickFolder folder);
    void AddFiles(const QStringList& files);
    ConvertOptions Options() const;

private:
    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdFolder_Click();
    void cmdConvert_Click();
    void UpdateButtons();

    FileSystem& fs_;
    Prompter& prompter_;
    PickFiles pickFiles_;
    PickFolder pickFolder_;
    QString lastFolder_;

    QListWidget* lstFiles;
    QPushButton* cmdAdd;
    QPushButton* cmdRemove;
    QLineEdit* txtFolder;
    QPushButton* cmdFolder;
    QComboBox* cmbBitRate;
    QComboBox* cmbRate;
    QCheckBox* chkLevel;
    QPushButton* cmdConvert;
    QPushButton* cmdClose;
};

} // namespace kr471
