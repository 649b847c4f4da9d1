// One object of the accessible tree (a widget, the application, the frame,
// the notification, or the open menu and its items) and what the screen reader was last told about it. The
// ATK objects answer from these records, so what a screen reader reads always
// matches the events it was sent.
#pragma once

#include <atk/atk.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/application.hpp"
#include "windowAccess.hpp"

namespace toolkit::atk {

enum class NodeKind { application, frame, container, label, entry, button, notification, menu, menuItem };

struct Tree;

struct Node {
    NodeKind kind = NodeKind::container;
    Tree* tree = nullptr;
    Widget* widget = nullptr;  // none for the application, the frame and the notification
    Node* parent = nullptr;
    std::vector<Node*> children;
    int indexInParent = 0;
    AtkObject* object = nullptr;  // one reference, the tree's

    // Last told: the text (a label's or entry's text, a caption, the title, the
    // last message), an entry's caret and the selection's other end (in
    // characters; equal when nothing is selected), how many times a label's
    // text was set, the extents (window coordinates; the frame's are the
    // screen's), the focus, whether it is shown (only the notification and a
    // closing menu hide), a menu item's highlight and whether it can be chosen.
    std::string text;
    int caret = 0;
    int anchor = 0;
    unsigned long settings = 0;
    Rect extents;
    bool focused = false;
    bool shown = true;
    bool selected = false;
    bool enabled = true;
};

struct Tree {
    Tree(Application& owner, WindowAccess& window) : application(owner), access(window) {}

    Application& application;
    WindowAccess& access;
    // In window order: application, frame, widgets, notification, then the open menu and its items.
    std::vector<std::unique_ptr<Node>> nodes;
    Node* root = nullptr;
    Node* frame = nullptr;
    Node* notification = nullptr;
    Node* menu = nullptr;  // while a menu is open
    const Widget* menuOwner = nullptr;
    bool active = false;  // last told
};

// Creates the node's ATK object, with the type whose interfaces fit its kind,
// and gives it to the node.
void createAccessible(Node& node, AtkObject* parent);

// The node behind an ATK object of ours; nullptr once the layer is gone.
Node* nodeOf(gpointer object);

// Cuts the object off from its node: from then on it reads as defunct.
void detachAccessible(AtkObject* object);

// Extents in the coordinates asked for; the frame's are kept in screen coordinates.
Rect extentsIn(const Node& node, AtkCoordType coordinates);

}  // namespace toolkit::atk
