#pragma once

#include <QIcon>
#include <QString>

namespace kr471 {

// The images shipped inside the application.
QIcon ApplicationIcon();
// A toolbar image by its button key ("new", "open", "save", "print", "help").
QIcon ToolbarIcon(const QString& key);

} // namespace kr471
