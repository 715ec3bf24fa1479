#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class dlgExportImage;
}

namespace kr471 {

class Document;
class FileDialogs;
class FileSystem;
class Prompter;

// Tool > Export card image...: where the image goes, its size and its volume label; Export
// makes it in the progress window and closes the window once the image is there.
class dlgExportImage : public QDialog {
    Q_OBJECT
public:
    dlgExportImage(const Document& doc, FileSystem& fs, Prompter& prompter, FileDialogs& dialogs,
                   QWidget* parent = nullptr);
    ~dlgExportImage() override;

private:
    void cmdBrowse_Click();
    void cmdOK_Click();
    void txtFile_Changed(const QString& text);
    void txtLabel_Edited(const QString& text);

    std::unique_ptr<Ui::dlgExportImage> ui;
    const Document& doc_;
    FileSystem& fs_;
    Prompter& prompter_;
    FileDialogs& dialogs_;
    QString chosen_; // the path the file dialog gave, whose replacing it has asked already
};

} // namespace kr471
