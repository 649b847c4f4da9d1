/*
 * Mirrors the window's open popup menu as nodes under the frame. tellMenu carries a new highlight
 * and new extents into the existing nodes but leaves captions, enabled flags and the number of
 * items alone, so a menu that showsMenu rejects has to be taken down with removeMenu and built
 * again with addMenu. tree.menu marks the menu as open: addMenu sets it, removeMenu clears it, and
 * the other functions test it before they touch the nodes.
 */
#include "accessibleMenu.hpp"

#include <algorithm>

#include "accessibleTree.hpp"
#include "tellChanges.hpp"

namespace toolkit::atk {

namespace {

void tellSelected(Node& item, bool selected) {
    if (item.selected == selected) return;
    item.selected = selected;
    atk_object_notify_state_change(item.object, ATK_STATE_SELECTED, selected);
}

Rect itemExtents(const Tree& tree, std::size_t index) { return tree.access.menuItemExtents(index).value_or(Rect{}); }

}  // namespace

// The highlight is left out of the comparison on purpose: moving it keeps the same nodes, and
// tellMenu reports it. An item that merely turns grey does make the answer false.
bool showsMenu(const Tree& tree, const PopupMenu* menu) {
    if (tree.menu == nullptr || menu == nullptr) return tree.menu == nullptr && menu == nullptr;
    if (tree.menuOwner != menu->owner || tree.menu->children.size() != menu->items.size()) return false;
    return std::ranges::equal(tree.menu->children, menu->items, [](const Node* node, const MenuItem& item) {
        return node->text == item.caption && node->enabled == item.enabled;
    });
}

void addMenu(Tree& tree, const PopupMenu& menu) {
    Node& node = addNode(tree, NodeKind::menu, tree.frame, nullptr, {});
    node.extents = tree.access.menuExtents().value_or(Rect{});
    for (std::size_t index = 0; index < menu.items.size(); ++index) {
        Node& item = addNode(tree, NodeKind::menuItem, &node, nullptr, menu.items[index].caption);
        item.enabled = menu.items[index].enabled;
        item.extents = itemExtents(tree, index);
        // With highlighted at -1 no index matches, so the menu starts with nothing selected.
        item.selected = static_cast<int>(index) == menu.highlighted;
    }
    tree.menu = &node;
    tree.menuOwner = menu.owner;
    // Complete before anyone hears of it: the bridge reads the new subtree into its cache at once.
    g_signal_emit_by_name(tree.frame->object, "children-changed::add", node.indexInParent, node.object);
    atk_object_notify_state_change(node.object, ATK_STATE_SHOWING, TRUE);
}

void removeMenu(Tree& tree) {
    Node* menu = tree.menu;
    if (menu == nullptr) return;
    // Cleared before the first signal, so whatever runs in answer to one already finds no open
    // menu in the tree.
    tree.menu = nullptr;
    tree.menuOwner = nullptr;
    menu->shown = false;
    atk_object_notify_state_change(menu->object, ATK_STATE_SHOWING, FALSE);
    atk_object_notify_state_change(menu->object, ATK_STATE_VISIBLE, FALSE);
    // Out of the child list before the signal, so a listener that counts the frame's children no
    // longer finds the menu. As the last child it leaves its siblings' indexes unchanged.
    std::erase(tree.frame->children, menu);
    g_signal_emit_by_name(tree.frame->object, "children-changed::remove", menu->indexInParent, menu->object);
    // Items first: each holds a reference to its parent, the menu.
    std::vector<AtkObject*> objects;
    for (const Node* item : menu->children) objects.push_back(item->object);
    objects.push_back(menu->object);
    // A screen reader's bridge may hold references that outlast ours, so each object must forget
    // its node before the nodes are freed below.
    for (AtkObject* object : objects) detachAccessible(object);
    std::erase_if(tree.nodes, [menu](const std::unique_ptr<Node>& node) {
        return node.get() == menu || node->parent == menu;
    });
    for (AtkObject* object : objects) g_object_unref(object);
}

// Nodes and items are paired by index alone, so the menu passed in must be one that showsMenu
// accepts.
void tellMenu(Tree& tree, const PopupMenu& menu) {
    if (tree.menu == nullptr) return;
    tellExtents(*tree.menu, tree.access.menuExtents().value_or(Rect{}));
    for (std::size_t index = 0; index < tree.menu->children.size(); ++index) {
        Node& item = *tree.menu->children[index];
        tellSelected(item, static_cast<int>(index) == menu.highlighted);
        tellExtents(item, itemExtents(tree, index));
    }
}

Node* menuFocus(Tree& tree, const PopupMenu& menu) {
    if (tree.menu == nullptr) return nullptr;
    if (menu.highlighted < 0 || static_cast<std::size_t>(menu.highlighted) >= tree.menu->children.size())
        return tree.menu;
    return tree.menu->children[static_cast<std::size_t>(menu.highlighted)];
}

bool inMenu(const Node& node) { return node.kind == NodeKind::menu || node.kind == NodeKind::menuItem; }

}  // namespace toolkit::atk
