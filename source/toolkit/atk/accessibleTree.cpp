/*
 * Turns the widget hierarchy into nodes, parents before children. buildTree creates the
 * application and the frame, lets TreeBuilder walk the content through addNode, then appends the
 * hidden notification and measures the widgets. Nodes are held by unique_ptr, so their addresses
 * stay put while the list grows; the parent and child pointers and the ATK objects rely on that.
 * measure works bottom up and can run again later, with tell set, to report what moved.
 */
#include "accessibleTree.hpp"

#include <algorithm>
#include <utility>

#include "tellChanges.hpp"
#include "textSegments.hpp"
#include "toolkit/widgets/visitWidget.hpp"

namespace toolkit::atk {

namespace {

class TreeBuilder {
public:
    explicit TreeBuilder(Tree& tree) : tree_(tree) {}

    Node& add(NodeKind kind, Node* parent, Widget* widget, std::string text) {
        return addNode(tree_, kind, parent, widget, std::move(text));
    }

    void addWidget(Widget& widget, Node& parent) {
        visitWidget(widget, overloaded{
            [&](Label& label) { add(NodeKind::label, &parent, &label, label.text()).settings = label.settings(); },
            [&](Entry& entry) {
                // The caret and the anchor are converted from the entry's own offsets to the
                // character counts that the node keeps.
                Node& node = add(NodeKind::entry, &parent, &entry, entry.text());
                node.caret = characterOffset(entry.text(), entry.caret());
                node.anchor = characterOffset(entry.text(), entry.anchor());
            },
            [&](Button& button) { add(NodeKind::button, &parent, &button, button.caption()); },
            [&](Spacer&) {},
            [&](VerticalBox& box) { addContainer(box, box.children(), parent); },
            [&](Grid& grid) { addContainer(grid, grid.children(), parent); },
        });
    }

private:
    void addContainer(Widget& container, const std::vector<Widget*>& children, Node& parent) {
        Node& node = add(NodeKind::container, &parent, &container, {});
        // A null child, such as an empty place in a grid, gets no node, so a node's index can be
        // lower than the widget's place in its box.
        for (Widget* child : children)
            if (child != nullptr) addWidget(*child, node);
    }

    Tree& tree_;
};

}  // namespace

Node& addNode(Tree& tree, NodeKind kind, Node* parent, Widget* widget, std::string text) {
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->tree = &tree;
    node->widget = widget;
    node->parent = parent;
    node->text = std::move(text);
    if (parent != nullptr) {
        // Taken before the push, so it is the new node's own position: the third child gets 2.
        node->indexInParent = static_cast<int>(parent->children.size());
        parent->children.push_back(node.get());
    }
    createAccessible(*node, parent == nullptr ? nullptr : parent->object);
    tree.nodes.push_back(std::move(node));
    return *tree.nodes.back();
}

std::unique_ptr<Tree> buildTree(Application& application, Window& window, WindowAccess& access) {
    auto tree = std::make_unique<Tree>(application, access);
    TreeBuilder builder(*tree);
    tree->root = &builder.add(NodeKind::application, nullptr, nullptr, window.title());
    tree->frame = &builder.add(NodeKind::frame, tree->root, nullptr, window.title());
    tree->frame->extents = access.windowExtents();
    if (window.content() != nullptr) builder.addWidget(*window.content(), *tree->frame);
    tree->notification = &builder.add(NodeKind::notification, tree->frame, nullptr, {});
    tree->notification->shown = false;
    // The notification has no widget, and measure reads the node's widget without checking, so it
    // must be skipped here.
    for (Node* child : tree->frame->children)
        if (child->widget != nullptr) measure(*child, false);
    return tree;
}

// A linear search; nodes without a widget can't match, because null is turned away first.
Node* nodeFor(Tree& tree, const Widget* widget) {
    if (widget == nullptr) return nullptr;
    for (const auto& node : tree.nodes)
        if (node->widget == widget) return node.get();
    return nullptr;
}

// Needs a node with a widget. For children at (10, 10) sized 100 by 20 and at (10, 40) sized 50 by
// 20, right is 110 and bottom 60, so the union is (10, 10) sized 100 by 50.
Rect measure(Node& node, bool tell) {
    Rect united;
    bool any = false;
    for (Node* child : node.children) {
        if (child->widget == nullptr) continue;
        const Rect extents = measure(*child, tell);
        // An empty child would otherwise pull the union towards its position, often the origin.
        if (extents.width <= 0 && extents.height <= 0) continue;
        if (!any) {
            united = extents;
            any = true;
            continue;
        }
        // Both far edges are worked out before x and y move, as they depend on the old origin.
        const int right = std::max(united.x + united.width, extents.x + extents.width);
        const int bottom = std::max(united.y + united.height, extents.y + extents.height);
        united.x = std::min(united.x, extents.x);
        united.y = std::min(united.y, extents.y);
        united.width = right - united.x;
        united.height = bottom - united.y;
    }
    // Extents the window knows for the widget itself win over the union.
    const Rect now = node.tree->access.widgetExtents(*node.widget).value_or(united);
    if (tell) tellExtents(node, now);
    else node.extents = now;
    return now;
}

}  // namespace toolkit::atk
