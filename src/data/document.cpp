#include "data/document.h"

#include "data/fixed_texts.h"

namespace kr471 {

namespace {

void CopyProject(const SettingData& from, SettingData& to) {
    to.Project = from.Project;
}

// Card, Slots and Programs move as one section. A field added here also belongs in TablesEqual, or
// CloseQuestion would not notice a change to it.
void CopyTables(const SettingData& from, SettingData& to) {
    to.Card = from.Card;
    to.Slots = from.Slots;
    to.Programs = from.Programs;
}

void CopySteps(const SettingData& from, SettingData& to) {
    to.Steps = from.Steps;
}

bool ProjectEqual(const SettingData& a, const SettingData& b) {
    return a.Project == b.Project;
}

bool TablesEqual(const SettingData& a, const SettingData& b) {
    return a.Card == b.Card && a.Slots == b.Slots && a.Programs == b.Programs;
}

// Most of the 8,192 steps of two copies share one string (they are copies of each other), and
// most are empty: those are told equal here without a call for each.
bool StepsEqual(const SettingData& a, const SettingData& b) {
    for (int p = 0; p < ProgramCount; ++p)
        for (int s = 0; s < StepCount; ++s) {
            const QString& x = a.Steps[p][s];
            const QString& y = b.Steps[p][s];
            if (x.size() != y.size())
                return false;
            if (x.constData() != y.constData() && x != y)
                return false;
        }
    return true;
}

// value in width digits with leading zeros, after prefix ("P001", "0001"): made for each of the
// 64 programs at start, where QString::arg would parse its pattern every time.
QString ZeroPadded(QLatin1StringView prefix, int value, int width) {
    QString text(prefix.size() + width, u'0');
    for (qsizetype i = 0; i < prefix.size(); ++i)
        text[i] = QLatin1Char(prefix[i]);
    for (qsizetype i = text.size() - 1; value > 0 && i >= prefix.size(); --i, value /= 10)
        text[i] = QChar(u'0' + value % 10);
    return text;
}

// The new document: built once, so that NewSetting copies shared strings instead of making them.
SettingData BlankSetting() {
    SettingData blank;
    blank.Card.SettingFileName = QStringLiteral("KR471.CSV");
    for (int p = 0; p < ProgramCount; ++p) {
        blank.Programs[p].Name = ZeroPadded(QLatin1StringView("P"), p + 1, 3);
        blank.Steps[p][0] = ZeroPadded(QLatin1StringView(), p + 1, 4);
    }
    return blank;
}

} // namespace

void CopySection(SectionCode section, const SettingData& from, SettingData& to) {
    switch (section) {
    case SecProject:
        CopyProject(from, to);
        break;
    case SecTables:
        CopyTables(from, to);
        break;
    case SecSteps:
        CopySteps(from, to);
        break;
    case SecAll:
        CopyProject(from, to);
        CopyTables(from, to);
        CopySteps(from, to);
        break;
    default:
        break; // unknown codes do nothing
    }
}

bool SectionEqual(SectionCode section, const SettingData& a, const SettingData& b) {
    switch (section) {
    case SecProject:
        return ProjectEqual(a, b);
    case SecTables:
        return TablesEqual(a, b);
    case SecSteps:
        return StepsEqual(a, b);
    case SecAll:
        return ProjectEqual(a, b) && TablesEqual(a, b) && StepsEqual(a, b);
    default:
        return true; // unknown codes compare equal
    }
}

Document::Document(QString programFolder, QObject* parent)
    : QObject(parent), blank_(BlankSetting()), WorkSetting(blank_), CurrentSetting(blank_),
      SettingSnapshot(blank_), programFolder_(std::move(programFolder)) {
    while (programFolder_.size() > 1 && programFolder_.endsWith('/'))
        programFolder_.chop(1);
    // What NewSetting does, with the three copies made as copies of the blank setting above
    // instead of being built empty and then overwritten.
    ClearFileNames();
}

void Document::ClearFileNames() {
    SettingFilePath = programFolder_;
    SentenceFolder = ProgramFolderSlash();
    SettingFileName = NewFileMarker();
    SettingFileFolder = programFolder_;
    EditorOpen = false;
}

void Document::SetSurveillanceOn(bool on) {
    // The signal goes out on each call, even when the value stays the same.
    surveillanceOn_ = on;
    emit SurveillanceChanged(on);
}

void Document::NewSetting() {
    WorkSetting = blank_;
    SetSurveillanceOn(true);
    ClearFileNames();
    ApplyEdits(SecAll);
    TakeSnapshot();
}

void Document::ApplyEdits(SectionCode section) {
    CopySection(section, WorkSetting, CurrentSetting);
}

void Document::RevertEdits(SectionCode section) {
    CopySection(section, CurrentSetting, WorkSetting);
}

bool Document::EditsEqual(SectionCode section) const {
    return SectionEqual(section, WorkSetting, CurrentSetting);
}

void Document::TakeSnapshot() {
    SettingSnapshot = CurrentSetting;
}

bool Document::SnapshotEqual() const {
    return SectionEqual(SecAll, CurrentSetting, SettingSnapshot);
}

QString Document::CloseQuestion() const {
    // Unapplied edits are looked for first, since the snapshot test does not look at WorkSetting
    // and would miss them.
    if (!EditsEqual(SecAll))
        return QString::fromLatin1(EditsNotAppliedQuestion);
    if (!SnapshotEqual())
        return QString::fromLatin1(DataNotSavedQuestion);
    return {};
}

void Document::SetFileNameParts(const QString& path) {
    const qsizetype cut = path.lastIndexOf('/');
    if (cut < 0)
        return;
    // "/a/K.CSV" gives "K.CSV" and "/a/"; a path that ends in "/" gives an empty file name.
    SettingFileName = path.mid(cut + 1);
    SettingFileFolder = path.left(cut + 1);
}

} // namespace kr471
