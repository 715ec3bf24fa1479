#include "card/rewrite_after_format.h"

#include "card/card_writer.h"
#include "data/document.h"

namespace kr471 {

namespace {

// What a freshly formatted card gets: no card name, no sentences, 64 programs without steps.
SettingData BlankCardSetting(int slotCount) {
    SettingData blank;
    blank.Card.Attribute = slotCount == 512 ? CardAttr512Slots : 0;
    blank.Card.Name.clear();
    blank.Card.SettingFileName = QString::fromLatin1(CardSettingName);
    for (int p = 0; p < ProgramCount; ++p) {
        ProgramRecord& program = blank.Programs[std::size_t(p)];
        program.Option = 0x2F01;
        program.Name = QStringLiteral("P%1").arg(p + 1, 3, 10, QChar('0'));
        program.RepeatCount = 1;
        program.RepeatInterval = 0;
    }
    return blank;
}

} // namespace

bool RewriteAfterFormat(Document& doc, CardWriter& writer, const QString& mountPoint,
                        JobProgress& progress, Prompter& prompter,
                        const OnDocumentThread& onDocument, int slotCount) {
    onDocument([&] {
        // The card may have come back elsewhere: it stays the selected card.
        doc.CardSlot = mountPoint;
        const SettingData kept = doc.CurrentSetting;
        const QString keptFolder = doc.SentenceFolder;
        doc.CurrentSetting = BlankCardSetting(slotCount);
        doc.SentenceFolder.clear();
        writer.Prepare(false);
        doc.CurrentSetting = kept;
        doc.SentenceFolder = keptFolder;
    });
    writer.Run(progress, prompter);
    bool written = false;
    onDocument([&] { written = writer.Finish(); });
    return written;
}

} // namespace kr471
