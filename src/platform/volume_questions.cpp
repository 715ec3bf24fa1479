/*
 * Asks volumes for their sizes and FAT data without letting a hung one hold the caller past the
 * time limit. In forked mode each question gets a child that writes its encoded answer into a
 * pipe; the parent polls the pipes against one deadline and decodes those that reached their end.
 * A child that misses the deadline is killed and kept in stuck_ under its mount, and later calls
 * look there before they fork again. stuck_ is shared between threads under stuckLock_, which is
 * not held while polling.
 */
#include "platform/volume_questions.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kr471 {

namespace {

// A flag goes before each optional part, and its fields follow only when the flag is true. Decode
// must read the same fields in the same order and types.
QByteArray Encode(const VolumeAnswer& answer) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << answer.sizes.has_value();
    if (answer.sizes)
        out << answer.sizes->blocks << answer.sizes->totalBytes << answer.sizes->freeBytes
            << answer.sizes->availableBytes;
    out << answer.fat.has_value();
    if (answer.fat)
        out << answer.fat->fat32 << answer.fat->label;
    return bytes;
}

// A read past the end leaves a flag false and marks the stream, so the status check at the end
// catches both a cut-off answer and an empty one.
std::optional<VolumeAnswer> Decode(const QByteArray& bytes) {
    QDataStream in(bytes);
    VolumeAnswer answer;
    bool hasSizes = false;
    in >> hasSizes;
    if (hasSizes) {
        VolumeSizes s;
        in >> s.blocks >> s.totalBytes >> s.freeBytes >> s.availableBytes;
        answer.sizes = s;
    }
    bool hasFat = false;
    in >> hasFat;
    if (hasFat) {
        FatVolume fat;
        in >> fat.fat32 >> fat.label;
        answer.fat = fat;
    }
    if (in.status() != QDataStream::Ok)
        return std::nullopt; // the child died half-way
    return answer;
}

// In the child: nothing of the parent's may stay open (a pipe to our caller would keep it
// waiting for the end of our output as long as the child hangs).
void KeepOnly(int fd) {
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int std = 0; std < 3; ++std)
        if (null >= 0)
            ::dup2(null, std);
    // The copy gets the lowest free number from 3 up. With 3 to 9 open and the pipe on 7 it
    // becomes 10: then 3 to 9 are closed, everything from 11 up too, and the pipe moves to 3.
    const int keep = ::fcntl(fd, F_DUPFD, 3);
    for (int other = 3; other < keep; ++other)
        ::close(other);
    // A kernel without close_range makes the call fail; the loop then closes the numbers one by
    // one, up to 4095.
    if (::close_range(keep + 1, ~0U, 0) != 0)
        for (int other = keep + 1; other < 4096; ++other)
            ::close(other);
    ::dup2(keep, 3);
    // When the copy already is 3, closing it would close the pipe itself.
    if (keep != 3)
        ::close(keep);
}

// A child being waited for. index is its place in the questions and answers, which differs from
// its place in the list once a question was skipped. done means that its pipe ended or failed, not
// that its answer is whole.
struct Running {
    int index = 0;
    pid_t pid = -1;
    int fd = -1;
    QByteArray bytes;
    bool done = false;
};

} // namespace

VolumeQuestions::VolumeQuestions(StatVolume statVolume, Mode mode, int limitMs)
    : statVolume_(std::move(statVolume)), mode_(mode), limitMs_(limitMs) {}

VolumeQuestions::~VolumeQuestions() {
    const QMutexLocker lock(&stuckLock_);
    ReapEnded();
}

VolumeAnswer VolumeQuestions::AskHere(const VolumeQuestion& question) const {
    VolumeAnswer answer;
    answer.sizes = statVolume_(question.mountPoint);
    // The boot sector is read only after the sizes were answered.
    if (answer.sizes && !question.fatSource.isEmpty())
        answer.fat = ReadFatVolume(question.fatSource);
    return answer;
}

void VolumeQuestions::ReapEnded() {
    for (auto it = stuck_.begin(); it != stuck_.end();) {
        // 0 means that the child still runs; WNOHANG keeps this from waiting for it.
        if (::waitpid(it.value(), nullptr, WNOHANG) != 0)
            it = stuck_.erase(it); // ended, or no child of ours any more
        else
            ++it;
    }
}

QList<std::optional<VolumeAnswer>> VolumeQuestions::Ask(const QList<VolumeQuestion>& questions) {
    QList<std::optional<VolumeAnswer>> answers(questions.size());
    if (mode_ == Mode::Direct) {
        for (qsizetype i = 0; i < questions.size(); ++i)
            answers[i] = AskHere(questions[i]);
        return answers;
    }
    QSet<qsizetype> skipped;
    {
        // Held for the lookup alone, so that another thread can ask while this one polls.
        const QMutexLocker lock(&stuckLock_);
        ReapEnded();
        for (qsizetype i = 0; i < questions.size(); ++i)
            if (stuck_.contains(questions[i].mount))
                skipped.insert(i); // still hung since it was asked last
    }
    QList<Running> running;
    for (qsizetype i = 0; i < questions.size(); ++i) {
        if (skipped.contains(i))
            continue;
        int pipeFds[2];
        // A question without a pipe or a child keeps its nullopt; the others go on.
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            continue;
        const pid_t pid = ::fork();
        // The child never leaves this branch: _exit ends it without running the exit handlers or
        // flushing the stdio buffers it copied from the parent.
        if (pid == 0) {
            KeepOnly(pipeFds[1]);
            const QByteArray bytes = Encode(AskHere(questions[i]));
            qsizetype done = 0;
            // write may take only part of the bytes, so it goes on from where the last call
            // stopped. 3 is where KeepOnly left the pipe.
            while (done < bytes.size()) {
                const ssize_t n = ::write(3, bytes.constData() + done, size_t(bytes.size() - done));
                if (n <= 0)
                    break;
                done += n;
            }
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        if (pid < 0) {
            ::close(pipeFds[0]);
            continue;
        }
        running.append({int(i), pid, pipeFds[0], {}, false});
    }

    // One deadline for all children: three hung volumes cost the limit once, not three times.
    const QDeadlineTimer deadline(limitMs_);
    for (;;) {
        QList<pollfd> fds;
        QList<Running*> waiting;
        for (Running& r : running)
            if (!r.done) {
                fds.append({r.fd, POLLIN, 0});
                // The pointers hold because running does not change while it is polled.
                waiting.append(&r);
            }
        if (fds.isEmpty())
            break;
        const int left = int(deadline.remainingTime());
        if (left <= 0)
            break;
        // After an interrupted poll every revents is still 0, so the loop reads nothing and polls
        // again with the time that is left.
        if (::poll(fds.data(), nfds_t(fds.size()), left) < 0 && errno != EINTR)
            break;
        for (qsizetype k = 0; k < fds.size(); ++k) {
            if (fds[k].revents == 0)
                continue;
            char buffer[4096];
            // One read per round, so that a ready pipe is not read until it blocks. A longer
            // answer comes in over several rounds, and 0 bytes tell that the child closed its end.
            const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
            if (n > 0)
                waiting[k]->bytes.append(buffer, n);
            else if (n == 0 || errno != EINTR)
                waiting[k]->done = true;
        }
    }

    const QMutexLocker lock(&stuckLock_);
    for (Running& r : running) {
        ::close(r.fd);
        if (r.done) {
            answers[r.index] = Decode(r.bytes);
            // It has written all and is ending; a child that ended without a word is reaped too.
            if (::waitpid(r.pid, nullptr, 0) < 0 && errno != ECHILD)
                stuck_.insert(questions[r.index].mount, r.pid);
        } else {
            ::kill(r.pid, SIGKILL); // ends it as soon as the volume lets it go
            // Not waited for here, as the kill may take effect much later. The answer stays
            // nullopt, and ReapEnded collects the child in a later call.
            stuck_.insert(questions[r.index].mount, r.pid);
        }
    }
    return answers;
}

} // namespace kr471
