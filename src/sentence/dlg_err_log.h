#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace kr471 {

// The missing-file list: the applied names of the used slots whose file is not in the project
// folder, in slot order, and their count.
class dlgErrLog : public QDialog {
    Q_OBJECT
public:
    explicit dlgErrLog(const QStringList& missing, QWidget* parent = nullptr);

protected:
    void done(int result) override;

private:
    QListWidget* listErr;
    QLabel* lblErr;
    QPushButton* OKButton;
};

// " Not find file count: " and, after one more blank, the count.
QString MissingCountText(int count);

} // namespace kr471
