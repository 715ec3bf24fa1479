/*
 * Supplies the parts a window needs to play a sound file on a key press. A refusal that Toggle
 * returns at once is shown by ListenTo, while a failure during playing arrives later through the
 * player's Ended signal.
 */
#include "audio/ui/listen.h"

#include "audio/ui/sound_player.h"
#include "platform/prompter.h"

#include <QAction>
#include <QWidget>

namespace kr471 {

QAction* MakeListenAction(QWidget* owner) {
    auto* action = new QAction(QStringLiteral("Listen"), owner);
    action->setObjectName(QStringLiteral("actListen"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    action->setShortcutContext(Qt::WindowShortcut);
    owner->addAction(action);
    return action;
}

SoundPlayer* MakeListenPlayer(QWidget* owner, Prompter& prompter) {
    auto* player = new SoundPlayer(owner);
    // The lambda keeps a reference to prompter, so prompter must outlive the connection. An empty
    // error is a normal end and shows nothing.
    QObject::connect(player, &SoundPlayer::Ended, owner, [&prompter](const QString& error) {
        if (!error.isEmpty())
            prompter.Message(error, PromptIcon::Information);
    });
    return player;
}

void ListenTo(SoundPlayer& player, Prompter& prompter, const QString& path) {
    const QString refused = player.Toggle(path);
    if (!refused.isEmpty())
        prompter.Message(refused, PromptIcon::Information);
}

} // namespace kr471
