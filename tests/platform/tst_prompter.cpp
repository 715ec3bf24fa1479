#include "helpers/queued_input.h"
#include "helpers/scripted_modals.h"
#include "platform/ui/qt_prompter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>

using namespace kr471;

namespace {

// The order a platform theme gives the buttons of a box: GNOME's puts Cancel, No and the other
// negative answers first.
class ButtonOrderStyle : public QProxyStyle {
public:
    explicit ButtonOrderStyle(QDialogButtonBox::ButtonLayout layout)
        : QProxyStyle(QStringLiteral("Fusion")), layout_(layout) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_DialogButtonLayout)
            return layout_;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

private:
    QDialogButtonBox::ButtonLayout layout_;
};

} // namespace

// The message box the application shows.
class TestPrompter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::EndStrayModals(); }

    // Enter, pressed as the box shows, answers the button each question names first, under any
    // order of the buttons; that button has the keyboard.
    void enterAnswersTheFirstNamedButton_data() {
        QTest::addColumn<int>("layout");
        QTest::addColumn<PromptButtons>("buttons");
        QTest::addColumn<PromptAnswer>("answer");
        QTest::addColumn<QString>("named"); // the button's text
        const std::pair<const char*, QDialogButtonBox::ButtonLayout> layouts[] = {
            {"Windows", QDialogButtonBox::WinLayout}, {"GNOME", QDialogButtonBox::GnomeLayout}};
        for (const auto& [name, layout] : layouts) {
            QTest::addRow("%s OK and Cancel", name)
                << int(layout) << PromptButtons::OkCancel << PromptAnswer::Ok << "OK";
            QTest::addRow("%s Yes and No", name)
                << int(layout) << PromptButtons::YesNo << PromptAnswer::Yes << "Yes";
            QTest::addRow("%s Retry and Cancel", name)
                << int(layout) << PromptButtons::RetryCancel << PromptAnswer::Retry << "Retry";
        }
    }
    void enterAnswersTheFirstNamedButton() {
        QFETCH(int, layout);
        QFETCH(PromptButtons, buttons);
        QFETCH(PromptAnswer, answer);
        QFETCH(QString, named);
        QApplication::setStyle(new ButtonOrderStyle(QDialogButtonBox::ButtonLayout(layout)));
        QtPrompter prompter;
        QString focused, first;
        test::WhenShown<QMessageBox>([&](QMessageBox* box) {
            auto* row = box->findChild<QDialogButtonBox*>();
            QVERIFY(row);
            // The button at the left, as the theme placed it.
            QList<QAbstractButton*> shown = row->buttons();
            std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
            first = shown.first()->text();
            // The focus is set as the box takes the keyboard, after it shows.
            QTRY_VERIFY(box->focusWidget() && box->focusWidget() == box->defaultButton());
            focused = box->defaultButton()->text();
            test::QueuedInput::Key(box, Qt::Key_Return).Post();
        });
        QCOMPARE(prompter.Ask(PromptId::WriteCard, "Write?", buttons), answer);
        QCOMPARE(focused.remove(u'&'), named);
        // Under GNOME's order the first-named button does not stand first.
        QCOMPARE(first.remove(u'&') == named, layout == QDialogButtonBox::WinLayout);
        QApplication::setStyle(QStringLiteral("Fusion"));
    }

    // A message stands over the dialog the user is in, not over the window the prompter was
    // made for: a box over the main window would lift it over the dialog.
    void aBoxStandsOverTheDialogItCameFrom() {
        QWidget main;
        main.show();
        QDialog dialog(&main);
        dialog.setModal(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QtPrompter prompter(&main);
        QWidget* over = nullptr;
        test::WhenShown<QMessageBox>([&](QMessageBox* box) {
            over = box->parentWidget();
            box->accept();
        });
        prompter.Message("Incorrect value has been entered.");
        QCOMPARE(over, &dialog);
    }

    void detailStandsUnderTheText() {
        QtPrompter prompter;
        QString title, text, detail;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        test::WhenShown<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            detail = box->informativeText();
            icon = box->icon();
            box->accept();
        });
        prompter.MessageWithDetail("Filesystem error :STEREO.MP2", "stereo");
        QCOMPARE(title, QStringLiteral("KR471pcsoft"));
        QCOMPARE(text, QStringLiteral("Filesystem error :STEREO.MP2"));
        QCOMPARE(detail, QStringLiteral("stereo"));
        QCOMPARE(icon, QMessageBox::NoIcon);
    }

    // The window manager cuts a title that is wider than the box ("KR4...csoft").
    void aShortMessageLeavesRoomForTheTitle() {
        QtPrompter prompter;
        int width = 0, titleWidth = 0;
        test::WhenShown<QMessageBox>([&](QMessageBox* box) {
            width = box->width();
            titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
            box->accept();
        });
        prompter.Message("OK?");
        // The title is measured in the box's own font and needs more than 100 px to spare: a 90 px
        // title asks for a box of at least 191 px.
        QVERIFY2(width > titleWidth + 100,
                 qPrintable(QString("box %1 px, title %2 px").arg(width).arg(titleWidth)));
    }
};

QTEST_MAIN(TestPrompter)
#include "tst_prompter.moc"
