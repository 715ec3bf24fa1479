#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmPjName;
}

namespace kr471 {

class Document;
class FileSystem;
class Prompter;

// Asks for the name of a new project. OK leaves it as the project name of CurrentSetting;
// Cancel leaves that name empty.
class frmPjName : public QDialog {
    Q_OBJECT
public:
    frmPjName(Document& doc, Prompter& prompter, FileSystem& fs, QWidget* parent = nullptr);
    ~frmPjName() override;

    void reject() override; // Cancel, Escape and the close box

private:
    void txtPj_Change();
    void OKButton_Click();

    std::unique_ptr<Ui::frmPjName> ui;
    Document& doc_;
    Prompter& prompter_;
    FileSystem& fs_;
};

} // namespace kr471
