#include "platform/ui/job_runner.h"

#include "platform/log_categories.h"
#include "platform/transfer_text.h"
#include "platform/ui/input_gate.h"
#include "platform/ui/job_progress_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QThread>
#include <QTimer>

namespace kr471 {

// What the job tells, kept for the window's thread to show at its next tick.
class JobRunner::Progress : public JobProgress {
public:
    explicit Progress(const std::atomic<bool>& stop) : stop_(stop) {}

    void Begin(int files, qint64 bytes) override {
        const QMutexLocker lock(&mutex_);
        state_ = TransferState{0, files, 0, bytes, {}};
        filesBefore_ = 0;
        ++generation_;
    }
    void StartFile(const QString& name) override {
        const QMutexLocker lock(&mutex_);
        ++state_.FileNo;
        state_.Name = name;
        state_.Done = filesBefore_;
        ++generation_;
    }
    void Advance(qint64 fileDone) override {
        const QMutexLocker lock(&mutex_);
        state_.Done = filesBefore_ + fileDone;
    }
    void FinishFile(qint64 size) override {
        const QMutexLocker lock(&mutex_);
        filesBefore_ += size;
        state_.Done = filesBefore_;
    }
    bool StopWanted() const override { return stop_; }
    void NotAnswering(const QString& text) override {
        if (!text.isEmpty())
            qCInfo(LogJob) << "not answering:" << text;
        else
            qCInfo(LogJob) << "answering again";
        const QMutexLocker lock(&mutex_);
        notAnswering_ = text;
    }
    QString NotAnsweringNow() const {
        const QMutexLocker lock(&mutex_);
        return notAnswering_;
    }

    // The state now, and a number that changes with every new pass or file.
    TransferState Now(quint64* generation) const {
        const QMutexLocker lock(&mutex_);
        *generation = generation_;
        return state_;
    }

private:
    const std::atomic<bool>& stop_;
    mutable QMutex mutex_;
    TransferState state_;
    qint64 filesBefore_ = 0;
    quint64 generation_ = 0;
    QString notAnswering_;
};

// The job's prompter: every call is carried to the window's thread and answered there.
class JobRunner::Carrier : public Prompter {
public:
    explicit Carrier(JobRunner& runner) : runner_(runner) {}

    void Message(const QString& text, PromptIcon icon) override {
        runner_.OnWindowThread([&] { runner_.shown_.Message(text, icon); });
    }
    void MessageWithDetail(const QString& text, const QString& detail, PromptIcon icon) override {
        runner_.OnWindowThread([&] { runner_.shown_.MessageWithDetail(text, detail, icon); });
    }
    PromptAnswer Ask(PromptId id, const QString& text, PromptButtons buttons,
                     PromptIcon icon) override {
        PromptAnswer answer = PromptAnswer::Cancel;
        runner_.OnWindowThread([&] { answer = runner_.shown_.Ask(id, text, buttons, icon); });
        return answer;
    }

private:
    JobRunner& runner_;
};

JobRunner::JobRunner(QWidget* window, Prompter& shown)
    : window_(window), shown_(shown), context_(std::make_unique<QObject>()) {}

JobRunner::~JobRunner() = default;

void JobRunner::Run(Job& job) {
    stop_ = false;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || running_) {
        NoProgress none;
        job.Run(none, shown_);
        return;
    }
    running_ = true;
    aside_ = false;
    shownGeneration_ = 0;
    shownName_.clear();
    // The gate first: it lets through only windows made after it, the progress window among them.
    InputGate gate;
    // On the heap: the window it stands over owns it, and may go first.
    progress_ = new JobProgressWindow(window_, job.Title(), job.CanStop());
    QObject::connect(progress_, &JobProgressWindow::CancelWanted, context_.get(), [this, &job] {
        qCInfo(LogJob) << "stop wanted:" << job.Title();
        stop_ = true;
    });
    Progress progress(stop_);
    state_ = &progress;
    Carrier carrier(*this);

    QEventLoop loop;
    const std::unique_ptr<QThread> thread(QThread::create([&] { job.Run(progress, carrier); }));
    // Queued to this thread: a finish before exec() is still seen by the loop.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    QElapsedTimer since;
    since.start();
    QTimer tick;
    tick.setInterval(40);
    QObject::connect(&tick, &QTimer::timeout, context_.get(), [&] {
        Tick();
        if (progress_ && !aside_ && !progress_->isVisible() && since.elapsed() >= ShowAfterMs)
            progress_->show();
    });
    qCInfo(LogJob) << "started:" << job.Title();
    thread->start();
    tick.start();
    loop.exec();
    thread->wait();
    qCInfo(LogJob) << (stop_ ? "ended after a stop:" : "ended:") << job.Title();
    tick.stop();
    Tick();
    delete progress_.data();
    state_ = nullptr;
    running_ = false;
    if (fileShown_ && !shownName_.isEmpty())
        fileShown_(QString());
}

void JobRunner::Tick() {
    if (!state_ || !progress_)
        return;
    quint64 generation = 0;
    const TransferState state = state_->Now(&generation);
    if (generation != shownGeneration_) {
        shownGeneration_ = generation;
        // Back after a question, with the next file.
        if (aside_) {
            aside_ = false;
            progress_->show();
        }
    }
    progress_->Show(state);
    const QString waiting = state_->NotAnsweringNow();
    if (waiting != progress_->NotAnsweringText()) {
        progress_->SetNotAnswering(waiting);
        // At once, not after the usual half second: the user is to see why nothing moves.
        if (!waiting.isEmpty() && !progress_->isVisible()) {
            aside_ = false;
            progress_->show();
        }
    }
    if (fileShown_ && state.Name != shownName_) {
        shownName_ = state.Name;
        fileShown_(shownName_);
    }
}

void JobRunner::StepAside() {
    // A progress window that stood over a box would keep the user from it.
    if (progress_ && progress_->isVisible())
        progress_->hide();
    aside_ = true;
    // Only a file begun after the box brings the window back: a tick while the box is open must
    // not take a file the job began before it for that.
    if (state_)
        state_->Now(&shownGeneration_);
}

void JobRunner::OnWindowThread(const std::function<void()>& call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        StepAside();
        call();
        return;
    }
    QMetaObject::invokeMethod(
        context_.get(),
        [&] {
            StepAside();
            call();
        },
        Qt::BlockingQueuedConnection);
}

} // namespace kr471
