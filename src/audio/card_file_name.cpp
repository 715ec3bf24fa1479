/*
 * Derives a free 8.3 name in two steps: Stem cuts the source name once, then CardFileName numbers
 * it until the caller's predicate accepts a name. The search has no upper limit of its own and
 * relies on taken answering false in the end.
 */
#include "audio/card_file_name.h"

#include "platform/file_names.h"

namespace kr471 {

namespace {

constexpr int StemLength = 8;

QString Stem(const QString& sourceName) {
    QString base = FileNamePart(sourceName);
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot > 0)
        base.truncate(dot);
    // Accented letters keep their base letter ("Café" gives "CAFE").
    const QString plain = base.normalized(QString::NormalizationForm_KD);
    QString stem;
    for (QChar c : plain) {
        if (stem.size() == StemLength)
            break;
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            stem += c.toUpper();
    }
    return stem.isEmpty() ? QStringLiteral("SOUND") : stem;
}

} // namespace

QString CardFileName(const QString& sourceName, const std::function<bool(const QString&)>& taken) {
    const QString stem = Stem(sourceName);
    const QString first = stem + QStringLiteral(".MP2");
    if (!taken(first))
        return first;
    for (int n = 1;; ++n) {
        const QString suffix = u'~' + QString::number(n);
        // The stem gives up as many characters as the suffix needs: WELCOMEM with ~10 becomes
        // WELCO~10, still eight.
        const QString name =
            stem.left(StemLength - suffix.size()) + suffix + QStringLiteral(".MP2");
        if (!taken(name))
            return name;
    }
}

} // namespace kr471
