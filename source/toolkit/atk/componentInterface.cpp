// AtkComponent: where each object is on screen, and grab_focus for entries and buttons.
#include "accessibleInterfaces.hpp"
#include "accessibleNode.hpp"

namespace toolkit::atk {

namespace {

// A component without a node reports a rectangle of zeros. ATK callers may pass null for values
// they don't want, so each pointer is tested on its own.
void getExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coordinates) {
    const Node* node = nodeOf(component);
    const Rect extents = node == nullptr ? Rect{} : extentsIn(*node, coordinates);
    if (x != nullptr) *x = extents.x;
    if (y != nullptr) *y = extents.y;
    if (width != nullptr) *width = extents.width;
    if (height != nullptr) *height = extents.height;
}

// ATK's default asks every child for AtkComponent, which the notification
// lacks. The last child first: an open menu, the frame's last, lies on top.
AtkObject* refAccessibleAtPoint(AtkComponent* component, gint x, gint y, AtkCoordType coordinates) {
    const Node* node = nodeOf(component);
    if (node == nullptr) return nullptr;
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
        // Skipped before its extents are used, so a point over a notification can still hit a
        // sibling beneath it.
        if ((*child)->kind == NodeKind::notification) continue;
        const Rect extents = extentsIn(**child, coordinates);
        // Right and bottom edges are exclusive: a child at x 10 with width 5 is hit from 10 to 14,
        // and 15 belongs to its neighbour. The reference taken here is the caller's to release.
        if (x >= extents.x && x < extents.x + extents.width && y >= extents.y && y < extents.y + extents.height)
            return ATK_OBJECT(g_object_ref((*child)->object));
    }
    // Only direct children are tested, so a point on the object's own bare area also gives null.
    return nullptr;
}

gboolean grabFocus(AtkComponent* component) {
    const Node* node = nodeOf(component);
    if (node == nullptr || (node->kind != NodeKind::entry && node->kind != NodeKind::button)) return FALSE;
    node->tree->access.focus(*node->widget);
    // Says that the request was passed on; whether the focus moved is not checked.
    return TRUE;
}

AtkLayer getLayer(AtkComponent* component) {
    const Node* node = nodeOf(component);
    if (node == nullptr) return ATK_LAYER_WIDGET;
    switch (node->kind) {
    case NodeKind::frame: return ATK_LAYER_WINDOW;
    case NodeKind::menu:
    case NodeKind::menuItem: return ATK_LAYER_POPUP;
    default: return ATK_LAYER_WIDGET;
    }
}

}  // namespace

// Slots not set here keep what the interface's table already holds.
void initComponentInterface(gpointer interface, gpointer) {
    auto* component = static_cast<AtkComponentIface*>(interface);
    component->get_extents = getExtents;
    component->ref_accessible_at_point = refAccessibleAtPoint;
    component->grab_focus = grabFocus;
    component->get_layer = getLayer;
}

}  // namespace toolkit::atk
