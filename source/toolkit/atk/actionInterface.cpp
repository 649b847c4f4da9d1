// AtkAction for buttons: "click" presses the button on the UI thread's queue,
// so the D-Bus call returns before the button's action runs.
#include "../button.hpp"
#include "accessibleInterfaces.hpp"
#include "accessibleNode.hpp"

namespace toolkit::atk {

namespace {

constexpr const char* clickName = "click";

Button* buttonOf(AtkAction* action, gint index) {
    const Node* node = nodeOf(action);
    if (node == nullptr || node->kind != NodeKind::button || index != 0) return nullptr;
    return static_cast<Button*>(node->widget);
}

gboolean doAction(AtkAction* action, gint index) {
    Button* button = buttonOf(action, index);
    if (button == nullptr) return FALSE;
    // The button outlives the queue: the loop closes it before the widgets go.
    nodeOf(action)->tree->application.post([button] { button->press(); });
    return TRUE;
}

gint getActionCount(AtkAction* action) { return buttonOf(action, 0) == nullptr ? 0 : 1; }

const gchar* getActionName(AtkAction* action, gint index) {
    return buttonOf(action, index) == nullptr ? nullptr : clickName;
}

const gchar* getActionDescription(AtkAction* action, gint index) {
    return buttonOf(action, index) == nullptr ? nullptr : "Presses the button";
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
