#pragma once

#include "audio/sound_converter.h"

#include <QStringList>
#include <vector>

class QWidget;

namespace kr471 {

// Converts the files one after the other on a worker thread, while a window-modal progress window
// over parent shows the file being converted and offers Cancel. The results stand in the order of
// sources; after Cancel, the file being converted is left out (and leaves nothing behind) and the
// files after it are not tried. `taken` is asked on the worker thread.
std::vector<ConvertResult>
ConvertWithProgress(QWidget* parent, const QStringList& sources, const QString& folder,
                    const ConvertOptions& options,
                    const std::function<bool(const QString&)>& taken = {});

// The progress window's title.
QString ConvertProgressTitle();

} // namespace kr471
