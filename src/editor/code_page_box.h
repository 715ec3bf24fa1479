#pragma once

#include <QString>

class QLineEdit;

namespace kr471 {

class Prompter;

// A box whose text goes into the setting file takes only characters of its code page. When the
// box holds one it cannot take, it gets back kept (the text before the refused character, the
// cursor where it stood) before "Incorrect value has been entered." is shown, so that the
// message stands over the text that stays. True when the text was refused.
bool RefuseOutsideCodePage(QLineEdit& box, const QString& kept, Prompter& prompter);

} // namespace kr471
