/*
 * Runs short scripted jobs through a JobRunner and checks what the window thread sees of them:
 * prompts, dropped input, the progress window and requests to stop. A test wraps a lambda in a
 * TestJob and hands it to runner.Run, which returns once the job has ended, so the lambda may
 * write to the test's locals by reference and the test compares them afterwards. The lambda runs
 * off the window thread, so it reaches widgets through the OnWindowThread and WaitOnWindowThread
 * helpers. Those work during Run because the window thread goes on handling events there. Prompts
 * end in a WindowPrompter, which records them instead of opening a box.
 */
#include "helpers/queued_input.h"
#include "helpers/scripted_modals.h"
#include "helpers/window_thread.h"
#include "platform/ui/job_progress_window.h"
#include "platform/ui/job_runner.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <functional>

using namespace kr471;

namespace {

// A job whose work is the test's.
class TestJob : public Job {
public:
    // The work is called from the job's thread, so whatever it captures by reference has to
    // outlive runner.Run. A job cannot be stopped unless the test passes true.
    TestJob(std::function<void(JobProgress&, Prompter&)> work, bool canStop = false)
        : work_(std::move(work)), canStop_(canStop) {}
    QString Title() const override { return QStringLiteral("Test job"); }
    bool CanStop() const override { return canStop_; }
    void Run(JobProgress& progress, Prompter& prompter) override { work_(progress, prompter); }

private:
    std::function<void(JobProgress&, Prompter&)> work_;
    bool canStop_;
};

// Answers OK, noting on which thread and whether the progress window stood in the way.
class WindowPrompter : public Prompter {
public:
    // Stays null where a test does not care about the progress window; Note then skips that check.
    // It can only be set after construction, since the runner takes the prompter in its own
    // constructor.
    JobRunner* runner = nullptr;
    QStringList shown;
    // Once false it stays false, so a single prompt on the wrong thread is enough to fail. It is
    // also true when nothing was asked, which is why the test compares the texts as well.
    bool onWindowThread = true;
    bool progressVisible = false;

    void Message(const QString& text, PromptIcon) override { Note(text); }
    // Answers Ok whatever buttons were offered, even for a yes/no question, so a job never waits
    // for a user.
    PromptAnswer Ask(PromptId, const QString& text, PromptButtons, PromptIcon) override {
        Note(text);
        return PromptAnswer::Ok;
    }

private:
    // Both kinds of prompt pass through here, so the list keeps them in the order they arrived.
    // The visibility of the progress window is read while the prompt is being handled, the moment
    // a real box would be open.
    void Note(const QString& text) {
        shown << text;
        onWindowThread = onWindowThread && QThread::currentThread() == qApp->thread();
        if (runner && runner->ProgressWindow() && runner->ProgressWindow()->isVisible())
            progressVisible = true;
    }
};

// Reads a widget, so it belongs on the window thread. The null test matters because the runner has
// no progress window once a job is over.
bool ProgressShown(JobRunner& runner) {
    return runner.ProgressWindow() && runner.ProgressWindow()->isVisible();
}

} // namespace

// Qt Test runs each slot here as a test; one ending in _data fills the table for the slot it is
// named after, which then runs once per row.
class TestJobRunner : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once, before the first test.
    void initTestCase() { test::EndStrayModals(); }

    void questionsAreAnsweredOnTheWindowThreadInOrder() {
        QWidget window;
        WindowPrompter prompter;
        JobRunner runner(&window, prompter);
        // Starts as Cancel so that the Ok compared below can only have come back from the prompter
        // to the job's thread.
        PromptAnswer answer = PromptAnswer::Cancel;
        bool jobOffWindowThread = false;
        TestJob job([&](JobProgress&, Prompter& p) {
            jobOffWindowThread = QThread::currentThread() != qApp->thread();
            p.Message(QStringLiteral("first"));
            answer = p.Ask(PromptId::WriteCard, QStringLiteral("second"), PromptButtons::OkCancel);
            p.MessageWithDetail(QStringLiteral("third"), QStringLiteral("why"));
        });
        runner.Run(job);
        QVERIFY(jobOffWindowThread);
        QVERIFY(prompter.onWindowThread);
        QCOMPARE(answer, PromptAnswer::Ok);
        // A message with detail reaches the prompter as one text, the two parts joined by a line
        // break.
        QCOMPARE(prompter.shown, (QStringList{"first", "second", "third\nwhy"}));
        QVERIFY(!runner.Running());
    }

    // Input queued while a job runs is dropped for every window but the job's own; the same input
    // without a job reaches its button, so the test would see it get through.
    void queuedInputReachesNoOtherWindow_data() {
        QTest::addColumn<bool>("key");
        QTest::newRow("click") << false;
        QTest::newRow("key press") << true;
    }
    void queuedInputReachesNoOtherWindow() {
        QFETCH(bool, key);
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("About"), &window);
        button->resize(120, 40);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        button->setFocus();
        int clicks = 0;
        connect(button, &QPushButton::clicked, [&] { ++clicks; });
        const auto input =
            key ? test::QueuedInput::Key(button, Qt::Key_Space) : test::QueuedInput::Click(button);
        // Checked before anything is posted, so that a click or key without a proper target fails
        // here and not as a wrong count later.
        QVERIFY(input.Aimed());

        input.Post();
        // The run without a job: the count goes from 0 to 1, which proves that this input does
        // reach the button.
        QTRY_COMPARE(clicks, 1);

        WindowPrompter prompter;
        JobRunner runner(&window, prompter);
        // A value no count can have, so a lambda that never ran is not taken for dropped input.
        int clicksDuringJob = -1;
        TestJob job([&](JobProgress& progress, Prompter&) {
            progress.Begin(1, 10);
            progress.StartFile(QStringLiteral("A.MP2"));
            input.Post();
            // Handled after the input posted before it.
            runner.OnWindowThread([&] { clicksDuringJob = clicks; });
            progress.FinishFile(10);
        });
        runner.Run(job);
        QCOMPARE(clicksDuringJob, 1);
        // Delivers whatever is still queued after the job. Input that was merely held back and not
        // dropped would raise the count to 2 here.
        QCoreApplication::processEvents();
        QCOMPARE(clicks, 1);
    }

    void cancelInTheProgressWindowStopsTheJob() {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WindowPrompter prompter;
        JobRunner runner(&window, prompter);
        bool stopped = false;
        TestJob job(
            [&](JobProgress& progress, Prompter&) {
                progress.Begin(2, 20);
                progress.StartFile(QStringLiteral("A.MP2"));
                // The window has to be up before the button in it can be looked up and clicked.
                test::WaitOnWindowThread([&] { return ProgressShown(runner); });
                test::OnWindowThread([&] {
                    auto* cancel = runner.ProgressWindow()->findChild<QPushButton*>("cmdCancel");
                    QVERIFY(cancel);
                    test::QueuedInput::Click(cancel).Post();
                });
                // Polls the way a job does between steps; the sleep leaves the window thread time
                // to handle the click.
                while (!progress.StopWanted())
                    QThread::msleep(5);
                stopped = true;
            },
            true);
        runner.Run(job);
        QVERIFY(stopped);
    }

    void aJobThatCannotStopHasNoCancel() {
        QWidget window;
        WindowPrompter prompter;
        JobRunner runner(&window, prompter);
        // Starts true, so the test passes only if the lookup ran and found no such button.
        bool hasCancel = true;
        TestJob job([&](JobProgress& progress, Prompter&) {
            progress.Begin(1, 1);
            test::WaitOnWindowThread([&] { return ProgressShown(runner); });
            test::OnWindowThread([&] {
                hasCancel = runner.ProgressWindow()->findChild<QPushButton*>("cmdCancel");
                // Rejecting is what Escape does to a dialog; for this job it must not count as a
                // request to stop.
                runner.ProgressWindow()->reject();
            });
            QVERIFY(!progress.StopWanted());
        });
        runner.Run(job);
        QVERIFY(!hasCancel);
    }

    // A box with the progress window over it could not be answered; the window comes back with
    // the next file.
    void theProgressWindowStepsAsideForEveryBox() {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WindowPrompter prompter;
        prompter.runner = nullptr;
        JobRunner runner(&window, prompter);
        prompter.runner = &runner;
        QString label;
        TestJob job([&](JobProgress& progress, Prompter& p) {
            progress.Begin(2, 3000);
            progress.StartFile(QStringLiteral("A.MP2"));
            test::WaitOnWindowThread([&] { return ProgressShown(runner); });
            p.Ask(PromptId::ReplaceReadOnly, QStringLiteral("replace?"), PromptButtons::YesNo);
            progress.FinishFile(1000);
            progress.StartFile(QStringLiteral("B.MP2"));
            test::WaitOnWindowThread([&] { return ProgressShown(runner); });
            // The window can be visible before its text has moved on to the second file, so the
            // label is awaited too. It is copied on the window thread and compared after the run.
            test::WaitOnWindowThread([&] {
                label = runner.ProgressWindow()->LabelText();
                return label.startsWith(QLatin1String("B.MP2"));
            });
        });
        runner.Run(job);
        QVERIFY(!prompter.progressVisible);
        // The first file finished with 1000 of the 3000 bytes announced, so the second one starts
        // at 1.0 kB of 3.0 kB.
        QCOMPARE(label, QStringLiteral("B.MP2\nFile 2 of 2 - 1.0 kB of 3.0 kB"));
        QVERIFY(!runner.ProgressWindow());
    }

    // A real box runs an event loop of its own while it is open: the runner's ticks go on inside
    // it, and a file begun just before the box must not bring the progress window back over it.
    void theProgressWindowStaysAsideWhileABoxIsOpen() {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        class BoxPrompter : public WindowPrompter {
        public:
            void Message(const QString& text, PromptIcon icon) override {
                WindowPrompter::Message(text, icon);
                // As long as a box stays open, or until the window is back over it.
                QTest::qWaitFor([this] { return ProgressShown(*runner); }, 1000);
                // The wait above handles events and ends early if the window appears, so this is
                // true exactly when it came back within the second, or is there at its end.
                overBox = ProgressShown(*runner);
            }
            bool overBox = false;
        } prompter;
        JobRunner runner(&window, prompter);
        prompter.runner = &runner;
        TestJob job([&](JobProgress& progress, Prompter& p) {
            progress.Begin(2, 2);
            progress.StartFile(QStringLiteral("A.MP2"));
            test::WaitOnWindowThread([&] { return ProgressShown(runner); });
            progress.FinishFile(1);
            // No wait follows, on purpose: the message arrives while showing the window for this
            // file may still be pending.
            progress.StartFile(QStringLiteral("B.MP2"));
            p.Message(QStringLiteral("Card write is complete"));
        });
        runner.Run(job);
        QVERIFY(!prompter.overBox);
    }

    void theFileNowIsMirroredAndEmptiedAtTheEnd() {
        QWidget window;
        WindowPrompter prompter;
        JobRunner runner(&window, prompter);
        QStringList names;
        runner.SetFileShown([&](const QString& name) { names << name; });
        TestJob job([&](JobProgress& progress, Prompter&) {
            progress.Begin(1, 1);
            progress.StartFile(QStringLiteral("A.MP2"));
            // Without this wait the job could end before its file name had been passed on. The
            // file is never finished, so the empty name that follows comes from the end of the
            // job.
            test::WaitOnWindowThread([&] { return names.contains(QStringLiteral("A.MP2")); });
        });
        runner.Run(job);
        QCOMPARE(names, (QStringList{"A.MP2", ""}));
    }

    // A call that hangs is told at once, long before the usual half second, with a button that
    // stops the job even where it cannot stop between files; the text goes when the call returns.
    void aVolumeThatDoesNotAnswerOffersStop_data() {
        QTest::addColumn<bool>("canStop");
        QTest::addColumn<QString>("button");
        QTest::newRow("job that cannot stop") << false << "cmdStop";
        QTest::newRow("job that can stop") << true << "cmdCancel";
    }
    void aVolumeThatDoesNotAnswerOffersStop() {
        QFETCH(bool, canStop);
        QFETCH(QString, button);
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WindowPrompter prompter;
        JobRunner runner(&window, prompter);
        const QString text = QStringLiteral("The card does not answer: /media/KR471");
        bool noStopBeforeWaiting = false;
        bool stopped = false;
        QString shownText;
        bool textGone = false;
        // Looked up anew on each call, and null as long as the window has no button of that name.
        const auto stopButton = [&] {
            return runner.ProgressWindow()->findChild<QPushButton*>(button);
        };
        const auto waitingLabel = [&] {
            return runner.ProgressWindow()->findChild<QLabel*>("lblNotAnswering");
        };
        TestJob job(
            [&](JobProgress& progress, Prompter&) {
                progress.Begin(1, 10);
                // Not waiting: Escape does not stop a job that cannot stop.
                if (!canStop)
                    test::OnWindowThread([&] { runner.ProgressWindow()->reject(); });
                // Only the row that cannot stop is really tested here; for the other one the value
                // is simply true.
                noStopBeforeWaiting = canStop || !progress.StopWanted();
                progress.NotAnswering(text);
                test::WaitOnWindowThread([&] {
                    // The order matters: the window must exist before the button is looked up in
                    // it, and the button before it is asked whether it is visible.
                    return ProgressShown(runner) && stopButton() && stopButton()->isVisible() &&
                           waitingLabel()->isVisible();
                });
                test::OnWindowThread([&] {
                    shownText = waitingLabel()->text();
                    test::QueuedInput::Click(stopButton()).Post();
                });
                while (!progress.StopWanted())
                    QThread::msleep(5);
                stopped = true;
                // An empty text reports that the call has returned, which must hide the label and
                // also clear it.
                progress.NotAnswering(QString());
                test::WaitOnWindowThread([&] { return !waitingLabel()->isVisible(); });
                test::OnWindowThread([&] { textGone = waitingLabel()->text().isEmpty(); });
            },
            canStop);
        runner.Run(job);
        QVERIFY(noStopBeforeWaiting);
        QCOMPARE(shownText, text);
        QVERIFY(stopped);
        QVERIFY(textGone);
    }

    // Once the call has answered, the job again cannot be stopped: its Stop goes.
    void stopGoesWhenTheVolumeAnswersAgain() {
        QWidget window;
        WindowPrompter prompter;
        JobRunner runner(&window, prompter);
        bool stopHidden = false;
        // Starts true, so only a reading taken by the job can make the last check pass.
        bool stopWanted = true;
        TestJob job([&](JobProgress& progress, Prompter&) {
            progress.Begin(1, 1);
            progress.NotAnswering(QStringLiteral("The folder does not answer: /mnt/x"));
            const auto stop = [&] {
                return runner.ProgressWindow()->findChild<QPushButton*>("cmdStop");
            };
            test::WaitOnWindowThread([&] { return ProgressShown(runner) && stop()->isVisible(); });
            progress.NotAnswering(QString());
            test::WaitOnWindowThread([&] { return !stop()->isVisible(); });
            // With Stop hidden, Escape is tried again: it must neither ask the job to stop nor
            // bring the button back.
            test::OnWindowThread([&] {
                runner.ProgressWindow()->reject();
                stopHidden = !stop()->isVisible();
            });
            stopWanted = progress.StopWanted();
        });
        runner.Run(job);
        QVERIFY(stopHidden);
        QVERIFY(!stopWanted);
    }

    void closingTheWindowAsksTheJobToStop() {
        QWidget window;
        WindowPrompter prompter;
        JobRunner runner(&window, prompter);
        bool stopped = false;
        TestJob job(
            [&](JobProgress& progress, Prompter&) {
                // The request is made through RequestStop itself. The flag is read on the next
                // line without waiting, so this call has to return only after the lambda has run.
                runner.OnWindowThread([&] { runner.RequestStop(); });
                stopped = progress.StopWanted();
            },
            true);
        runner.Run(job);
        QVERIFY(stopped);
    }
};

// Creates a QApplication, which widgets need, and runs the tests on its thread, the one the checks
// above call the window thread.
QTEST_MAIN(TestJobRunner)
#include "tst_job_runner.moc"
