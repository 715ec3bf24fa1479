#pragma once

#include <QString>
#include <QStringList>

namespace kr471 {

// Where the program's modules are looked for, in this order: the library folder one folder up
// from the program (the build tree holds them where the installed tree does), then the
// installed library folder.
QStringList ModuleFolders();

// Loads the module lib<name>.so from the first of ModuleFolders that has it and answers its
// symbol; nullptr when there is none, and why in *error. A loaded module stays loaded.
void* ModuleSymbol(const QString& name, const char* symbol, QString* error);

} // namespace kr471
