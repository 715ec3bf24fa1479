#include "sentence/dlg_err_log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kr471 {

QString MissingCountText(int count) {
    // The count is a 16-bit number.
    return QStringLiteral(" Not find file count: ") + u' ' + QString::number(qint16(count));
}

dlgErrLog::dlgErrLog(const QStringList& missing, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgErrLog"));
    setWindowTitle(QStringLiteral(" Not find file list"));
    lblErr = new QLabel(MissingCountText(int(missing.size())), this);
    lblErr->setObjectName(QStringLiteral("lblErr"));
    lblErr->setTextFormat(Qt::PlainText);
    listErr = new QListWidget(this);
    listErr->setObjectName(QStringLiteral("listErr"));
    listErr->setAccessibleName(QStringLiteral("Not find file list"));
    listErr->addItems(missing);
    lblErr->setBuddy(listErr);
    OKButton = new QPushButton(QStringLiteral("Ok"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblErr);
    layout->addWidget(listErr, 1);
    layout->addLayout(buttons);
    // Room for a dozen names of twelve characters without scrolling.
    const QFontMetrics fm(font());
    resize(fm.horizontalAdvance(QStringLiteral(" Not find file count:  00000")) + 60,
           fm.height() * 16 + 80);
}

void dlgErrLog::done(int result) {
    listErr->clear();
    QDialog::done(result);
}

} // namespace kr471
