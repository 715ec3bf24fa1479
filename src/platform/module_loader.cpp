/*
 * Finds a module's shared library in the module folders, loads it with QLibrary and hands back the
 * address of one symbol. The first folder that holds the file decides: if that file fails to load
 * or lacks the symbol, the search ends with an error and later folders are not tried.
 */
#include "platform/module_loader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace kr471 {

QStringList ModuleFolders() {
    QStringList folders;
    // applicationDirPath needs an application object; without one only the installed folder is
    // searched.
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath() +
                       QStringLiteral("/../" KR471_MODULE_SUBDIR);
    folders << QStringLiteral(KR471_MODULE_DIR);
    return folders;
}

void* ModuleSymbol(const QString& name, const char* symbol, QString* error) {
    const QString file = QStringLiteral("lib%1.so").arg(name);
    for (const QString& folder : ModuleFolders()) {
        const QString path = folder + u'/' + file;
        if (!QFileInfo(path).isFile())
            continue;
        QLibrary library(path);
        // Bound at once: a library the module needs and lacks is told now, not at a first call.
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!library.load()) {
            *error = library.errorString();
            return nullptr;
        }
        if (void* found = reinterpret_cast<void*>(library.resolve(symbol)))
            return found;
        *error = QStringLiteral("%1 has no %2").arg(path, QString::fromLatin1(symbol));
        return nullptr;
    }
    *error = QStringLiteral("%1 is not installed (looked in %2)")
                 .arg(file, ModuleFolders().join(QStringLiteral(", ")));
    return nullptr;
}

} // namespace kr471
