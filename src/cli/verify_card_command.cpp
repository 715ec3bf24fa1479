#include "card/card_mp2.h"
#include "card/card_plan.h"
#include "card/card_verify.h"
#include "cli/card_notes.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/open_setting.h"
#include "data/document.h"
#include "platform/linux_file_system.h"

#include <QFileInfo>
#include <optional>

namespace kr471::cli {

namespace {

struct VerifyRequest {
    QString SettingFile;
    QString CardFolder;
    QString ProjectFolder; // the document's own when empty
};

// Nothing when the command goes on with request; otherwise the exit code to end with.
std::optional<int> ParseVerifyCard(const QStringList& args, VerifyRequest& r, QTextStream& out,
                                   QTextStream& err) {
    CommandLine line("verify-card", "FILE CARD_FOLDER",
                     "Compare the card at CARD_FOLDER, read past the cache, with what a card write "
                     "of FILE's project puts on it; list what differs, is missing or is extra.");
    line.Option(ProjectFolderOption());
    if (const std::optional<int> end = line.Parse(args, out, err, 2, 2))
        return end;
    r.SettingFile = line.Arguments()[0];
    r.CardFolder = line.Arguments()[1];
    r.ProjectFolder = line.Value(ProjectFolderOption().names().first());
    return std::nullopt;
}

const char* KindText(CardDifferenceKind kind) {
    switch (kind) {
    case CardDifferenceKind::Differs:
        return "Differs: ";
    case CardDifferenceKind::Missing:
        break;
    case CardDifferenceKind::NotAFile:
        return "Not a file: ";
    case CardDifferenceKind::Extra:
        return "Extra: ";
    }
    return "Missing: ";
}

// A card name as one line a reader can tell apart from others: a backslash and control
// characters are written as escapes, so a name holding a line break cannot pose as two lines.
QString Escaped(const QString& name) {
    QString out;
    for (const QChar c : name) {
        if (c == u'\\')
            out += QLatin1String("\\\\");
        else if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'\t')
            out += QLatin1String("\\t");
        else if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            out += c;
    }
    return out;
}

} // namespace

// Whether a card holds what a card write of the project puts on it, for installers in the field.
int RunVerifyCard(const QStringList& args, QTextStream& out, QTextStream& err) {
    VerifyRequest request;
    if (const std::optional<int> end = ParseVerifyCard(args, request, out, err))
        return *end;
    const QString& projectFolder = request.ProjectFolder;
    const QStringList plain{request.SettingFile, request.CardFolder};
    for (const QString& folder : {projectFolder, plain[1]})
        if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
            err << "kr471ctl: " << folder << " is not a folder\n";
            return ExitReadFailed;
        }
    return WithDocument(
        plain[0], err,
        [&](Document& doc, LinuxFileSystem& fs) {
            const CardContents contents =
                ContentsOfCardWrite(SourceOfCardWrite(doc, projectFolder), fs);
            // What a card write of this project would not put on the card either.
            PrintLeftOff(contents, out);
            if (!contents.Error.isEmpty()) {
                err << "kr471ctl: " << contents.Error << '\n';
                return ExitReadFailed;
            }
            const CardComparison compared = CompareCard(contents, plain[1], fs);
            for (const CardDifference& difference : compared.Differences) {
                out << KindText(difference.Kind) << Escaped(difference.Path);
                if (difference.Kind == CardDifferenceKind::NotAFile ||
                    (difference.Kind == CardDifferenceKind::Extra && difference.What != "file"))
                    out << " (" << difference.What << ')';
                out << '\n';
            }
            if (!compared.Error.isEmpty()) {
                err << "kr471ctl: " << plain[1] << ": " << compared.Error << '\n';
                return ExitReadFailed;
            }
            if (compared.Differences.isEmpty()) {
                out << "The card holds what the project puts on a card: " << contents.Files.size()
                    << " files compared\n";
                return ExitOk;
            }
            // The project's files that fall short are counted against the project's files; what
            // the card holds beyond them is counted on its own.
            const qsizetype short_ = compared.Differences.size() - compared.Extra;
            out << "The card does not hold what the project puts on a card: ";
            if (short_ > 0)
                out << short_ << " of " << compared.Planned
                    << " files differ, are missing or are no file";
            if (short_ > 0 && compared.Extra > 0)
                out << "; ";
            if (compared.Extra > 0)
                out << compared.Extra << (compared.Extra == 1 ? " entry" : " entries")
                    << " in CONTENTS the card write does not leave";
            out << '\n';
            return ExitCardIncomplete;
        },
        &IsCardMp2);
}

} // namespace kr471::cli
