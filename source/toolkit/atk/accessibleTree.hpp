// Builds the accessible tree of a window: the application, its frame, the
// widgets in window order (spacers are left out: they have nothing to read)
// and the notification that carries announcements.
#pragma once

#include <memory>
#include <string>

#include "accessibleNode.hpp"
#include "toolkit/widgets/window.hpp"

namespace toolkit::atk {

// A new node, the last of its parent's children, with its ATK object. Nobody is told.
Node& addNode(Tree& tree, NodeKind kind, Node* parent, Widget* widget, std::string text);

// Texts and extents are taken as they are now, without telling anyone.
std::unique_ptr<Tree> buildTree(Application& application, Window& window, WindowAccess& access);

// The node of a widget, or nullptr.
Node* nodeFor(Tree& tree, const Widget* widget);

// The widget's extents now: as drawn, else the union of its children's.
// Children are measured (and told) first, containers after.
Rect measure(Node& node, bool tell);

}  // namespace toolkit::atk
