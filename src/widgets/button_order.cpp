#include "widgets/button_order.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

namespace kr471 {

namespace {

// The row layout that holds w directly, under root.
QBoxLayout* RowOf(QLayout* root, QWidget* w) {
    if (!root)
        return nullptr;
    if (root->indexOf(w) >= 0)
        return qobject_cast<QBoxLayout*>(root);
    for (int i = 0; i < root->count(); ++i)
        if (QBoxLayout* row = RowOf(root->itemAt(i)->layout(), w))
            return row;
    return nullptr;
}

} // namespace

std::vector<int> PlatformButtonOrder(const QWidget& window,
                                     const std::vector<QDialogButtonBox::ButtonRole>& roles) {
    std::vector<int> order(roles.size());
    for (size_t i = 0; i < roles.size(); ++i)
        order[i] = int(i);
    if (window.style()->styleHint(QStyle::SH_DialogButtonLayout, nullptr, &window) ==
        QDialogButtonBox::WinLayout)
        return order;
    // A box that is never shown lays its buttons out as message boxes do.
    QDialogButtonBox probe(Qt::Horizontal);
    probe.setStyle(window.style());
    std::vector<QPushButton*> stand(roles.size());
    for (size_t i = 0; i < roles.size(); ++i)
        stand[i] = probe.addButton(QString::number(i), roles[i]);
    QLayout* laid = probe.layout();
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return laid->indexOf(stand[size_t(a)]) < laid->indexOf(stand[size_t(b)]);
    });
    return order;
}

void FollowButtonOrder(const std::vector<RoleButton>& buttons) {
    if (buttons.empty() || !buttons.front().first->parentWidget())
        return;
    QWidget* host = buttons.front().first->parentWidget();
    QBoxLayout* row = RowOf(host->layout(), buttons.front().first);
    if (!row)
        return;
    std::vector<QDialogButtonBox::ButtonRole> roles;
    std::vector<int> places;
    for (const RoleButton& b : buttons) {
        if (row->indexOf(b.first) < 0)
            return; // not one row: left as drawn
        roles.push_back(b.second);
        places.push_back(row->indexOf(b.first));
    }
    const std::vector<int> order = PlatformButtonOrder(*host->window(), roles);
    std::sort(places.begin(), places.end());
    for (const RoleButton& b : buttons)
        row->removeWidget(b.first);
    for (size_t i = 0; i < order.size(); ++i)
        row->insertWidget(places[i], buttons[size_t(order[i])].first);
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(buttons[size_t(order[i - 1])].first, buttons[size_t(order[i])].first);
}

} // namespace kr471
