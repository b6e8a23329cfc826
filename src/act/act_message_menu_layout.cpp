#include "act/act_message_menu_layout.h"

#include <algorithm>

namespace vesko::ActMessageMenuLayout {

using namespace Qt::StringLiterals;

QList<MenuAction> menuActions(const ActMessage &message)
{
    QList<MenuAction> actions;
    if (message.canReact())
        actions.append({ ActScreen::Reply, u"Reply"_s, u"reply"_s });
    actions.append({ ActScreen::Copy, u"Copy"_s, u"luCopy"_s });
    actions.append({ ActScreen::Select, u"Select"_s, u"textCursor"_s });
    if (message.role == ActMessageRole::vesko)
        actions.append({ ActScreen::Share, u"Share\u2026"_s, u"share"_s });
    if (message.role == ActMessageRole::user && message.canDelete())
        actions.append({ ActScreen::Delete, u"Delete"_s, u"luTrash"_s, true, true });
    return actions;
}

double menuPanelHeight(const QList<MenuAction> &actions)
{
    const auto separated = std::count_if(actions.cbegin(), actions.cend(),
                                         [](const MenuAction &action) { return action.separated; });
    return menuPanelHeight(actions.size(), separated);
}

double menuPanelHeight(qsizetype rows, qsizetype separated)
{
    return 12 + 32 * double(rows) + 9 * double(separated);
}

MenuLayout menuLayout(const MenuInput &input)
{
    const double w = input.overlay.width();
    const double h = input.overlay.height();
    const bool leading = input.role == ActMessageRole::vesko;
    MenuLayout out;
    const QRectF b = input.bubble.translated(-input.origin);
    out.bubble = b;

    QPointF pill(leading ? b.left() - 6 : b.right() + 6 - kPillWidth,
                 std::max(b.top() - kPillHeight - 8, 8.0));
    QPointF menu(leading ? b.left() : b.right() - kPanelWidth, b.bottom() + 8);
    if (menu.y() + input.panelHeight > h - 8) {
        const double floor = input.canReact ? pill.y() + kPillHeight + 8 : 16;
        const double clickY = input.click.y() - input.origin.y();
        menu.setY(
            std::min(std::max(clickY + 6, floor), std::max(floor, h - input.panelHeight - 8)));
    }
    // Kept under the pill, a panel by a bubble low in a short overlay would still run off its
    // bottom with Delete out of reach: the pill rises off its bubble to make room instead, and
    // in an overlay shorter than both the panel stays inside over the pill.
    if (const double overflow = menu.y() + input.panelHeight - (h - 8); overflow > 0) {
        if (input.canReact)
            pill.setY(std::max(pill.y() - overflow, 8.0));
        menu.setY(std::max(h - input.panelHeight - 8, 8.0));
    }
    QPointF picker(leading ? b.left() : b.right() - kPickerWidth, pill.y());

    auto clampX = [w](double x, double width) {
        return std::min(std::max(x, 8.0), std::max(8.0, w - width - 8));
    };
    pill.setX(clampX(pill.x(), kPillWidth));
    menu.setX(clampX(menu.x(), kPanelWidth));
    picker.setX(clampX(picker.x(), kPickerWidth));
    picker.setY(std::min(pill.y(), std::max(8.0, h - kPickerHeight - 8)));
    out.pill = pill;
    out.menu = menu;
    out.picker = picker;
    return out;
}

} // namespace vesko::ActMessageMenuLayout
