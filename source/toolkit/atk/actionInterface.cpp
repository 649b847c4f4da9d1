// AtkAction for buttons and menu items. A button's "click" presses it on the
// UI thread's queue, so the D-Bus call returns before the button's action
// runs; a menu item's closes the menu with it chosen, which the window then
// carries out.
#include "accessibleInterfaces.hpp"
#include "accessibleMenu.hpp"
#include "accessibleNode.hpp"
#include "toolkit/widgets/button.hpp"

namespace toolkit::atk {

namespace {

constexpr const char* clickName = "click";

Node* clickable(AtkAction* action, gint index) {
    Node* node = nodeOf(action);
    if (node == nullptr || index != 0) return nullptr;
    return node->kind == NodeKind::button || node->kind == NodeKind::menuItem ? node : nullptr;
}

gboolean doAction(AtkAction* action, gint index) {
    Node* node = clickable(action, index);
    if (node == nullptr) return FALSE;
    Tree& tree = *node->tree;
    if (node->kind == NodeKind::menuItem) {
        // Not a greyed-out item, nor one of a menu the window has since changed.
        if (!node->enabled || !showsMenu(tree, tree.access.menu())) return FALSE;
        tree.access.chooseFromMenu(node->indexInParent);
        return TRUE;
    }
    auto* button = static_cast<Button*>(node->widget);
    // The button outlives the queue: the loop closes it before the widgets go.
    tree.application.post([button] { button->press(); });
    return TRUE;
}

gint getActionCount(AtkAction* action) { return clickable(action, 0) == nullptr ? 0 : 1; }

const gchar* getActionName(AtkAction* action, gint index) {
    return clickable(action, index) == nullptr ? nullptr : clickName;
}

const gchar* getActionDescription(AtkAction* action, gint index) {
    const Node* node = clickable(action, index);
    if (node == nullptr) return nullptr;
    return node->kind == NodeKind::button ? "Presses the button" : "Chooses the item";
}

}  // namespace

void initActionInterface(gpointer interface, gpointer) {
    auto* action = static_cast<AtkActionIface*>(interface);
    action->do_action = doAction;
    action->get_n_actions = getActionCount;
    action->get_name = getActionName;
    action->get_localized_name = getActionName;
    action->get_description = getActionDescription;
}

}  // namespace toolkit::atk
