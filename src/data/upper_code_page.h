#pragma once

#include <QString>
#include <QStringView>

namespace kr471 {

// Upper case that stays inside the setting file's code page: a character whose upper case the
// code page cannot hold stays as it is ("µ"), so that a name keeps one byte per character.
QString UpperCodePage(QStringView text);

} // namespace kr471
