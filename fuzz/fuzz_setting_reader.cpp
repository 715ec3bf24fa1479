// Feeds arbitrary bytes to the setting file reader as if they were a file. Whatever it accepts
// must survive a save: written and read again it gives the same document, surveillance flag and
// sentence folder, and written again the same bytes. Any crash, sanitizer report, read outside a
// table or failed round trip is a finding.
#include "data/document.h"
#include "data/setting_reader.h"
#include "data/setting_writer.h"
#include "platform/linux_file_system.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void RoundTripFails(const char* what, const QByteArray& written) {
    fprintf(stderr, "round trip: %s\n--- written ---\n%.*s\n", what, int(written.size()),
            written.constData());
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kr471;
    static LinuxFileSystem fs;
    static Document doc(QStringLiteral("/tmp/kr471-fuzz"));
    static Document again(QStringLiteral("/tmp/kr471-fuzz"));
    doc.NewSetting();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    if (ReadSettingBytes(doc, input, fs).Outcome != ReadOutcome::Read)
        return 0;
    doc.ApplyEdits(SecAll);
    const QByteArray written = WriteSettingLines(doc);

    again.NewSetting();
    const ReadResult reread = ReadSettingBytes(again, written, fs);
    if (reread.Outcome != ReadOutcome::Read)
        RoundTripFails(qPrintable(QStringLiteral("the saved file is refused: ") + reread.Reason),
                       written);
    again.ApplyEdits(SecAll);
    if (!(again.CurrentSetting == doc.CurrentSetting))
        RoundTripFails("the saved file reads back as another document", written);
    if (again.SurveillanceOn() != doc.SurveillanceOn() ||
        again.SentenceFolder != doc.SentenceFolder)
        RoundTripFails("the saved file reads back with other application values", written);
    if (WriteSettingLines(again) != written)
        RoundTripFails("the document read back is written with other bytes", written);
    return 0;
}
