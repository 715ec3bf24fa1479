#include "shell/resources.h"

// The resources live in a static library; nothing else would pull them into the program.
static void InitShellResources() {
    Q_INIT_RESOURCE(shell);
}

namespace kr471 {

namespace {
void EnsureResources() {
    static const bool done = (InitShellResources(), true);
    (void)done;
}
} // namespace

QIcon ApplicationIcon() {
    EnsureResources();
    return QIcon(QStringLiteral(":/kr471/kr471.png"));
}

QIcon ToolbarIcon(const QString& key) {
    EnsureResources();
    return QIcon(QStringLiteral(":/kr471/icons/") + key + QStringLiteral(".png"));
}

} // namespace kr471
