#include "shell/user_guide.h"

#include "platform/prompter.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>

namespace kr471 {

QString UserGuidePath() {
    const QString page = QStringLiteral("/guide/index.html");
    const QStringList candidates = {
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/doc/kr471") + page,
        QStringLiteral(KR471_DOC_DIR) + page,
    };
    for (const QString& path : candidates)
        if (QFile::exists(path))
            return QDir::cleanPath(path);
    return {};
}

void OpenUserGuide(Prompter& prompter) {
    const QString path = UserGuidePath();
    if (path.isEmpty()) {
        prompter.Message(QStringLiteral("The user guide is not installed."), PromptIcon::Warning);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        prompter.Message(QStringLiteral("The desktop could not open the user guide ") + path +
                             QStringLiteral("."),
                         PromptIcon::Warning);
}

} // namespace kr471
