#include "card/card_image.h"
#include "card/card_mp2.h"
#include "cli/card_notes.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/open_setting.h"
#include "data/document.h"
#include "platform/job.h"
#include "platform/linux_file_system.h"

#include <QFileInfo>
#include <csignal>
#include <optional>

namespace kr471::cli {

namespace {

struct ImageRequest {
    int Mib = CardImageDefaultMib;
    QString Label = QString::fromLatin1(CardImageDefaultLabel);
    QString ProjectFolder; // the document's own when empty
    QString SettingFile;
    QString Image;
};

// Nothing when the command goes on with request; otherwise the exit code to end with.
std::optional<int> ParseImage(const QStringList& args, ImageRequest& r, QTextStream& out,
                              QTextStream& err) {
    CommandLine line("image", "FILE OUT.img",
                     "Make a FAT16 card image holding what a card write of FILE's project puts "
                     "on a card.");
    line.Option("size",
                QStringLiteral("The image's size in MiB, %1 to %2 (%3 unless told).")
                    .arg(CardImageSmallestMib)
                    .arg(CardImageLargestMib)
                    .arg(CardImageDefaultMib),
                "MIB");
    line.Option("label", QStringLiteral("The volume label (%1 unless told).").arg(r.Label), "NAME");
    line.Option(ProjectFolderOption());
    if (const std::optional<int> end = line.Parse(args, out, err, 2, 2))
        return end;
    if (line.IsSet("size")) {
        bool number = false;
        r.Mib = line.Value("size").toInt(&number);
        if (!number || r.Mib < CardImageSmallestMib || r.Mib > CardImageLargestMib) {
            err << "kr471ctl: the size is whole MiB from " << CardImageSmallestMib << " to "
                << CardImageLargestMib << ", not " << line.Value("size") << '\n';
            return ExitUsage;
        }
    }
    if (line.IsSet("label")) {
        r.Label = line.Value("label").toUpper();
        if (const QString why = CardLabelProblem(r.Label); !why.isEmpty()) {
            err << "kr471ctl: " << why << '\n';
            return ExitUsage;
        }
    }
    r.ProjectFolder = line.Value(ProjectFolderOption().names().first());
    r.SettingFile = line.Arguments()[0];
    r.Image = line.Arguments()[1];
    return std::nullopt;
}

// The job's failures on standard error.
class ErrorPrompter : public Prompter {
public:
    explicit ErrorPrompter(QTextStream& err) : err_(err) {}
    void Message(const QString& text, PromptIcon) override {
        err_ << "kr471ctl: " << text << '\n' << Qt::flush;
    }
    void MessageWithDetail(const QString& text, const QString& detail, PromptIcon) override {
        err_ << "kr471ctl: " << text << '\n' << "  " << detail << '\n' << Qt::flush;
    }
    PromptAnswer Ask(PromptId, const QString&, PromptButtons, PromptIcon) override {
        return PromptAnswer::Cancel; // the image asks nothing
    }

private:
    QTextStream& err_;
};

// The signal that asked the image to stop (SIGTERM, SIGINT, SIGHUP), or 0.
volatile std::sig_atomic_t stopSignal = 0;

void StopOnSignal(int signal) {
    stopSignal = signal;
}

// While it lives, a SIGTERM, SIGINT or SIGHUP stops the job between two steps, so that the part
// file, the staged files and the tools go with it; then the signal ends the program as usual.
class StopOnSignals {
public:
    StopOnSignals() {
        struct sigaction action {};
        action.sa_handler = StopOnSignal;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(signals_); ++i)
            sigaction(signals_[i], &action, &before_[i]);
    }
    ~StopOnSignals() {
        for (std::size_t i = 0; i < std::size(signals_); ++i)
            sigaction(signals_[i], &before_[i], nullptr);
        if (stopSignal != 0)
            std::raise(stopSignal);
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

private:
    const int signals_[3] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction before_[3]{};
};

// Names each file as it goes onto the image; stops on a signal.
class PrintingProgress : public NoProgress {
public:
    explicit PrintingProgress(QTextStream& out) : out_(out) {}
    void StartFile(const QString& name) override { out_ << "  " << name << '\n' << Qt::flush; }
    bool StopWanted() const override { return stopSignal != 0; }

private:
    QTextStream& out_;
};

} // namespace

// A card image for installers who copy cards with an image writer.
int RunImage(const QStringList& args, QTextStream& out, QTextStream& err) {
    ImageRequest request;
    if (const std::optional<int> end = ParseImage(args, request, out, err))
        return *end;
    const int mib = request.Mib;
    const QString& label = request.Label;
    const QString& projectFolder = request.ProjectFolder;
    const QStringList plain{request.SettingFile, request.Image};
    const QString& image = plain[1];
    // Only a file is replaced: never a device or a folder named by mistake.
    if (const QFileInfo info(image); info.exists() && (!info.isFile() || info.isSymLink())) {
        err << "kr471ctl: " << image << " is not a regular file\n";
        return ExitWriteFailed;
    }
    return WithDocument(
        plain[0], err,
        [&](Document& doc, LinuxFileSystem& fs) {
            CardImageJob job(SourceOfCardWrite(doc, projectFolder), fs, image, mib, label);
            out << "Making a " << mib << " MiB FAT16 card image labelled " << label << ": " << image
                << '\n'
                << Qt::flush;
            ErrorPrompter prompter(err);
            PrintingProgress progress(out);
            {
                const StopOnSignals stopper;
                job.Run(progress, prompter);
            }
            PrintLeftOff(job.Contents(), out);
            if (!job.Contents().Error.isEmpty())
                return ExitReadFailed;
            if (!job.Made())
                return ExitWriteFailed;
            // An image that leaves out a file is no complete image: say so, as the status does.
            const bool whole = job.Contents().Missing.isEmpty() && job.Contents().Refused.isEmpty();
            out << (whole ? CardImageDoneText : "Card image is incomplete") << '\n';
            return whole ? ExitOk : ExitCardIncomplete;
        },
        &IsCardMp2);
}

} // namespace kr471::cli
