/*
 * Fills in the start window's version and colours and closes it on a mouse press on its title
 * label, which it watches through an event filter.
 */
#include "shell/frm_splash.h"

#include "ui_frm_splash.h"

#include "shell/version.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace kr471 {

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      ui(std::make_unique<Ui::frmSplash>()) {
    ui->setupUi(this);
    ui->Label2->setText(QStringLiteral("Ver ") + QString::fromLatin1(AppVersion()));
    ui->Label1->SetScale(2.2);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(32, 56, 104));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    // Closing only hides the window; the object lives until its owner deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    ui->Label1->installEventFilter(this);
}

frmSplash::~frmSplash() = default;

bool frmSplash::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->Label1 && event->type() == QEvent::MouseButtonPress) {
        close();
        // The press ends here and does not reach the label's own handling.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmSplash::keyPressEvent(QKeyEvent* event) {
    event->accept(); // keys do not close the splash
}

} // namespace kr471
