#pragma once

#include <QIcon>
#include <QString>

namespace kr471 {

// The images shipped inside the application. Each is one shared icon, whose image is read the
// first time it is drawn (or its sizes are asked), not when it is asked for.
QIcon ApplicationIcon();
// A toolbar image by its button key ("new", "open", "save", "print", "help").
QIcon ToolbarIcon(const QString& key);
// How many of these images have been read so far (each is read at most once).
int IconImagesRead();

} // namespace kr471
