// The open popup menu in the accessible tree: a popup menu, the frame's last
// child, with a menu item per item. It joins the tree when a menu opens and
// leaves it when the menu closes, each told with children-changed, so that a
// screen reader's cache never holds a menu that is gone.
#pragma once

#include "accessibleNode.hpp"

namespace toolkit::atk {

// Whether the tree shows this menu (nullptr: none): the same owner, captions and enabled items.
bool showsMenu(const Tree& tree, const PopupMenu* menu);

// Adds the menu, measured and highlighted, and tells that it appeared.
void addMenu(Tree& tree, const PopupMenu& menu);

// Tells that the menu is hidden and gone, and frees its nodes: their objects read as defunct.
void removeMenu(Tree& tree);

// The highlight (the highlighted item's "selected" state) and the extents.
void tellMenu(Tree& tree, const PopupMenu& menu);

// The focus as a screen reader sees it while the menu is open: the
// highlighted item, or the menu itself before anything is highlighted.
Node* menuFocus(Tree& tree, const PopupMenu& menu);

bool inMenu(const Node& node);

}  // namespace toolkit::atk
