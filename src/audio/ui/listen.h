#pragma once

#include <QString>

class QAction;
class QWidget;

namespace kr471 {

class Prompter;
class SoundPlayer;

// The "Listen" action, on the key Ctrl+L wherever the focus is in owner's window.
QAction* MakeListenAction(QWidget* owner);

// A player for owner whose failures while it plays are told through prompter.
SoundPlayer* MakeListenPlayer(QWidget* owner, Prompter& prompter);

// Plays path or stops it (a second press); tells the user why when it cannot play.
void ListenTo(SoundPlayer& player, Prompter& prompter, const QString& path);

} // namespace kr471
