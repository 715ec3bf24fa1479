#pragma once

#include "platform/prompter.h"

#include <QString>
#include <QtGlobal>

namespace kr471 {

// What a job tells of its progress, and asks whether to go on. Every call comes on the job's
// own thread.
class JobProgress {
public:
    virtual ~JobProgress() = default;
    // A pass over files files of bytes bytes in all begins; a job may make several passes (the
    // card write writes, then checks).
    virtual void Begin(int files, qint64 bytes) = 0;
    // The file now, as the progress window names it.
    virtual void StartFile(const QString& name) = 0;
    // Bytes of the current file done so far.
    virtual void Advance(qint64 fileDone) = 0;
    // The current file is done or passed over; size is what Begin counted for it.
    virtual void FinishFile(qint64 size) = 0;
    // True once the user pressed Cancel or the window is closing: a job that can stop ends
    // before its next file and leaves nothing half-written behind.
    virtual bool StopWanted() const = 0;
    // A call into a volume has not returned for a while (text says which card or folder), or
    // text is empty: it returned. The progress window then shows the text and offers Stop, even
    // for a job that cannot stop otherwise; StopWanted() answers true once Stop was pressed.
    virtual void NotAnswering(const QString& text) { Q_UNUSED(text) }
};

// A job's progress where nobody watches: the command line, tests.
class NoProgress : public JobProgress {
public:
    void Begin(int, qint64) override {}
    void StartFile(const QString&) override {}
    void Advance(qint64) override {}
    void FinishFile(qint64) override {}
    bool StopWanted() const override { return false; }
};

// Long-running work: everything it does to files goes through FileSystem, everything it tells
// goes through the progress, and every question and message through the prompter handed to Run.
// Run is called on a thread of its own, never the window's: a job touches no widget. What the
// job ended with is the job's own to keep (a result the caller reads after Run).
class Job {
public:
    virtual ~Job() = default;
    // The progress window's title.
    virtual QString Title() const = 0;
    // Whether the progress window offers Cancel: only where the job can stop between two files
    // without harm.
    virtual bool CanStop() const { return false; }
    virtual void Run(JobProgress& progress, Prompter& prompter) = 0;
};

} // namespace kr471
