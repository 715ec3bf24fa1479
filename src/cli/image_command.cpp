#include "card/card_image.h"
#include "card/card_mp2.h"
#include "cli/card_notes.h"
#include "cli/commands.h"
#include "cli/open_setting.h"
#include "data/document.h"
#include "platform/job.h"
#include "platform/linux_file_system.h"

#include <QFileInfo>

namespace kr471::cli {

namespace {

const char* const ImageUsage = "usage: kr471ctl image [--size MIB] [--label NAME] "
                               "[--project-folder DIR] FILE OUT.img";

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

// Names each file as it goes onto the image.
class PrintingProgress : public NoProgress {
public:
    explicit PrintingProgress(QTextStream& out) : out_(out) {}
    void StartFile(const QString& name) override { out_ << "  " << name << '\n' << Qt::flush; }

private:
    QTextStream& out_;
};

} // namespace

// A card image for installers who copy cards with an image writer.
int RunImage(const QStringList& args, QTextStream& out, QTextStream& err) {
    int mib = CardImageDefaultMib;
    QString label = QString::fromLatin1(CardImageDefaultLabel);
    QString projectFolder;
    QStringList plain;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool valued = arg == QLatin1String("--size") || arg == QLatin1String("--label");
        if (valued && i + 1 == args.size()) {
            err << "kr471ctl: " << arg << " needs a value\n" << ImageUsage << '\n';
            return ExitUsage;
        }
        if (arg == QLatin1String("--size")) {
            bool number = false;
            mib = args[++i].toInt(&number);
            if (!number || mib < CardImageSmallestMib || mib > CardImageLargestMib) {
                err << "kr471ctl: the size is whole MiB from " << CardImageSmallestMib << " to "
                    << CardImageLargestMib << ", not " << args[i] << '\n';
                return ExitUsage;
            }
        } else if (arg == QLatin1String("--label")) {
            label = args[++i].toUpper();
            if (const QString why = CardLabelProblem(label); !why.isEmpty()) {
                err << "kr471ctl: " << why << '\n';
                return ExitUsage;
            }
        } else if (arg == QLatin1String("--project-folder")) {
            if (!TakeProjectFolder(args, i, projectFolder, ImageUsage, err))
                return ExitUsage;
        } else if (arg.startsWith(QLatin1String("--"))) {
            err << "kr471ctl: unknown flag " << arg << '\n' << ImageUsage << '\n';
            return ExitUsage;
        } else
            plain << arg;
    }
    if (plain.size() != 2) {
        err << ImageUsage << '\n';
        return ExitUsage;
    }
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
            job.Run(progress, prompter);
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
