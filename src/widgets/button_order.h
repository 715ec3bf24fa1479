#pragma once

#include <QDialogButtonBox>
#include <utility>
#include <vector>

class QAbstractButton;

namespace kr471 {

// A button of a dialog's row and what it does, in the terms of the platform's button order.
using RoleButton = std::pair<QAbstractButton*, QDialogButtonBox::ButtonRole>;

// Puts the buttons of one row of a dialog in the platform's order (the style's dialog button
// layout), the order message boxes and the desktop's own dialogs show: Cancel | OK under GNOME.
// The buttons keep the places of the row they hold between them, and the keyboard goes through
// them in the new order. Under the Windows layout the row stays as drawn.
void FollowButtonOrder(const std::vector<RoleButton>& buttons);

// The order in which the style lays out buttons of these roles: indexes into roles.
std::vector<int> PlatformButtonOrder(const QWidget& window,
                                     const std::vector<QDialogButtonBox::ButtonRole>& roles);

} // namespace kr471
