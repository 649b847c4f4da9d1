// The GObject types behind the nodes. Each kind gets a type of its own with
// just the interfaces it has: AT-SPI asks the type, so a label on the entry's
// type would claim to be editable.
#include <initializer_list>

#include "accessibleInterfaces.hpp"
#include "accessibleNode.hpp"
#include "textSegments.hpp"

namespace toolkit::atk {

namespace {

// The AtkObject has to come first: GObject and ATK treat a pointer to this struct as a pointer to
// their own. GObject zero-fills new instances, so node is null, and the object reads as defunct,
// until createAccessible sets it.
struct NodeObject {
    AtkObject parent;
    Node* node;
};

struct NodeObjectClass {
    AtkObjectClass parent;
};

const Node* constNode(AtkObject* object) { return nodeOf(object); }

// For most kinds the pointer returned leads into the node's own text, not a copy, so it holds just
// until that text changes or the node is freed.
const gchar* getName(AtkObject* object) {
    const Node* node = constNode(object);
    if (node == nullptr) return nullptr;
    switch (node->kind) {
    case NodeKind::container:
        return nullptr;
    case NodeKind::entry:
        // An entry's text is its value; its placeholder says which value it
        // takes, and nothing else beside it does.
        return static_cast<const Entry*>(node->widget)->placeholder().c_str();
    default:
        return node->text.c_str();
    }
}

gint getChildCount(AtkObject* object) {
    const Node* node = constNode(object);
    return node == nullptr ? 0 : static_cast<gint>(node->children.size());
}

// The caller receives a reference of its own and must drop it; the tree's reference is untouched.
// An index outside the children gives nullptr, as does a defunct object.
AtkObject* refChild(AtkObject* object, gint index) {
    const Node* node = constNode(object);
    if (node == nullptr || index < 0 || static_cast<std::size_t>(index) >= node->children.size())
        return nullptr;
    return ATK_OBJECT(g_object_ref(node->children[static_cast<std::size_t>(index)]->object));
}

// -1 stands for "no parent": the application at the top, and an object whose node is gone.
gint getIndexInParent(AtkObject* object) {
    const Node* node = constNode(object);
    return node == nullptr || node->parent == nullptr ? -1 : node->indexInParent;
}

void addStates(AtkStateSet* set, std::initializer_list<AtkStateType> states) {
    for (const AtkStateType state : states) atk_state_set_add_state(set, state);
}

// Builds a fresh set on each call from the node's last told values, and the caller owns it. A
// defunct object reports that one state and nothing else, since there is no node left to ask.
AtkStateSet* refStateSet(AtkObject* object) {
    AtkStateSet* set = atk_state_set_new();
    const Node* node = constNode(object);
    if (node == nullptr) {
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    const auto onScreen = {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_SHOWING, ATK_STATE_VISIBLE};
    switch (node->kind) {
    case NodeKind::application:
        break;
    case NodeKind::frame:
        addStates(set, onScreen);
        atk_state_set_add_state(set, ATK_STATE_RESIZABLE);
        if (node->tree->active) atk_state_set_add_state(set, ATK_STATE_ACTIVE);
        break;
    case NodeKind::container:
    case NodeKind::label:
        addStates(set, onScreen);
        break;
    case NodeKind::entry:
        addStates(set, onScreen);
        addStates(set, {ATK_STATE_EDITABLE, ATK_STATE_FOCUSABLE, ATK_STATE_SINGLE_LINE});
        break;
    case NodeKind::button:
        addStates(set, onScreen);
        atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
        break;
    case NodeKind::notification:
        // While hidden it has neither state; buildTree creates it that way.
        if (node->shown) addStates(set, {ATK_STATE_SHOWING, ATK_STATE_VISIBLE});
        break;
    case NodeKind::menu:
        // Focusable: it has the focus until an item is highlighted.
        atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
        if (node->shown) addStates(set, onScreen);
        break;
    case NodeKind::menuItem:
        addStates(set, {ATK_STATE_FOCUSABLE, ATK_STATE_SELECTABLE, ATK_STATE_SHOWING, ATK_STATE_VISIBLE});
        // A greyed-out item is there to read, not to choose.
        if (node->enabled) addStates(set, {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE});
        if (node->selected) atk_state_set_add_state(set, ATK_STATE_SELECTED);
        break;
    }
    // Added after the switch because focus doesn't depend on the kind: the flag on the node
    // decides alone.
    if (node->focused) atk_state_set_add_state(set, ATK_STATE_FOCUSED);
    return set;
}

// Hands the placeholder over a second time, as an attribute, for readers that look for it there.
// nullptr is GLib's empty list, so it serves for other kinds and for entries without a
// placeholder.
AtkAttributeSet* getAttributes(AtkObject* object) {
    const Node* node = constNode(object);
    if (node == nullptr || node->kind != NodeKind::entry) return nullptr;
    const std::string& placeholder = static_cast<const Entry*>(node->widget)->placeholder();
    if (placeholder.empty()) return nullptr;
    // The caller frees the list together with its names and values, so both strings must be heap
    // copies.
    auto* attribute = g_new(AtkAttribute, 1);
    attribute->name = g_strdup("placeholder-text");
    attribute->value = g_strdup(placeholder.c_str());
    return g_slist_append(nullptr, attribute);
}

// Runs for the base type. The derived types register no class_init of their own; GObject copies
// the parent's class into theirs, so they inherit these functions.
void initClass(gpointer klass, gpointer) {
    auto* objectClass = static_cast<AtkObjectClass*>(klass);
    objectClass->get_name = getName;
    objectClass->get_n_children = getChildCount;
    objectClass->ref_child = refChild;
    objectClass->get_index_in_parent = getIndexInParent;
    objectClass->ref_state_set = refStateSet;
    objectClass->get_attributes = getAttributes;
}

// A type name can be registered just once per process, so the static keeps the result of the first
// call.
GType baseType() {
    static const GType type = [] {
        GTypeInfo info{};
        info.class_size = sizeof(NodeObjectClass);
        info.class_init = initClass;
        info.instance_size = sizeof(NodeObject);
        return g_type_register_static(ATK_TYPE_OBJECT, "DigitshifterAccessible", &info, GTypeFlags{});
    }();
    return type;
}

struct Interface {
    GType type;
    GInterfaceInitFunc init;
};

// Registers a subtype of baseType() that differs in its interfaces alone; it adds no fields, hence
// the same sizes as the base. Each name may be passed once, which is why typeFor keeps every
// result in a static.
GType derivedType(const char* name, std::initializer_list<Interface> interfaces) {
    GTypeInfo info{};
    info.class_size = sizeof(NodeObjectClass);
    info.instance_size = sizeof(NodeObject);
    const GType type = g_type_register_static(baseType(), name, &info, GTypeFlags{});
    // Interfaces go on straight after registration, before an object of the type can exist. A null
    // init, as AtkWindow has, leaves the interface with its default functions.
    for (const Interface& interface : interfaces) {
        const GInterfaceInfo interfaceInfo{interface.init, nullptr, nullptr};
        g_type_add_interface_static(type, interface.type, &interfaceInfo);
    }
    return type;
}

// Picks the type by kind and registers it at first use. A kind that gains an interface must get it
// here, and the interface's functions must then cope with that kind.
GType typeFor(NodeKind kind) {
    const Interface component{ATK_TYPE_COMPONENT, initComponentInterface};
    const Interface text{ATK_TYPE_TEXT, initTextInterface};
    switch (kind) {
    case NodeKind::frame: {
        // AtkWindow has signals only; the bridge sends window events for types that have it.
        static const GType type =
            derivedType("DigitshifterFrameAccessible", {component, {ATK_TYPE_WINDOW, nullptr}});
        return type;
    }
    case NodeKind::container: {
        static const GType type = derivedType("DigitshifterContainerAccessible", {component});
        return type;
    }
    case NodeKind::label: {
        static const GType type = derivedType("DigitshifterLabelAccessible", {component, text});
        return type;
    }
    case NodeKind::entry: {
        static const GType type = derivedType(
            "DigitshifterEntryAccessible",
            {component, text, {ATK_TYPE_EDITABLE_TEXT, initEditableTextInterface}});
        return type;
    }
    case NodeKind::button: {
        static const GType type = derivedType("DigitshifterButtonAccessible",
                                              {component, {ATK_TYPE_ACTION, initActionInterface}});
        return type;
    }
    case NodeKind::menu: {
        static const GType type = derivedType("DigitshifterMenuAccessible", {component});
        return type;
    }
    case NodeKind::menuItem: {
        static const GType type = derivedType("DigitshifterMenuItemAccessible",
                                              {component, {ATK_TYPE_ACTION, initActionInterface}});
        return type;
    }
    // These two have no component interface, so they offer name, role, states and children but no
    // extents.
    case NodeKind::application:
    case NodeKind::notification:
        break;
    }
    return baseType();
}

AtkRole roleFor(NodeKind kind) {
    switch (kind) {
    case NodeKind::application: return ATK_ROLE_APPLICATION;
    case NodeKind::frame: return ATK_ROLE_FRAME;
    case NodeKind::container: return ATK_ROLE_FILLER;
    case NodeKind::label: return ATK_ROLE_LABEL;
    // As GTK 3 has its entries: screen readers read a named text's contents,
    // where Orca 43 reads only the name of a named "entry".
    case NodeKind::entry: return ATK_ROLE_TEXT;
    case NodeKind::button: return ATK_ROLE_PUSH_BUTTON;
    case NodeKind::notification: return ATK_ROLE_NOTIFICATION;
    case NodeKind::menu: return ATK_ROLE_POPUP_MENU;
    case NodeKind::menuItem: return ATK_ROLE_MENU_ITEM;
    }
    return ATK_ROLE_UNKNOWN;
}

}  // namespace

// The object stores the node's bare address, so the node must not move and must be detached before
// it is freed. The parent's object has to exist already, because the link is made here. The
// reference from g_object_new becomes the tree's, which removeMenu gives back for a menu and its
// items.
void createAccessible(Node& node, AtkObject* parent) {
    auto* object = ATK_OBJECT(g_object_new(typeFor(node.kind), nullptr));
    reinterpret_cast<NodeObject*>(object)->node = &node;
    atk_object_set_role(object, roleFor(node.kind));
    if (parent != nullptr) atk_object_set_parent(object, parent);
    node.object = object;
}

// Takes any GObject pointer, so the interface functions can pass their AtkAction or AtkText
// straight in: it is the same instance. An object of a foreign type gives nullptr instead of
// having its memory read as a NodeObject.
Node* nodeOf(gpointer object) {
    if (object == nullptr || !G_TYPE_CHECK_INSTANCE_TYPE(object, baseType())) return nullptr;
    return static_cast<NodeObject*>(object)->node;
}

// The object itself lives on while someone holds a reference; its functions then find no node and
// answer with nullptr, 0, -1 or the defunct state.
void detachAccessible(AtkObject* object) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(object, baseType())) reinterpret_cast<NodeObject*>(object)->node = nullptr;
}

// Nodes other than the frame are kept in window coordinates. With the frame at (100, 50) on the
// screen, a container at (10, 10) and an entry in it at (20, 30), the entry is at (120, 80) for
// the screen, (20, 30) for the window and (10, 20) for its parent. Width and height never change.
Rect extentsIn(const Node& node, AtkCoordType coordinates) {
    Rect extents = node.extents;
    if (node.kind == NodeKind::frame) {
        // Seen from its own window the frame starts at the origin; otherwise its screen position
        // stands.
        if (coordinates == ATK_XY_WINDOW) extents.x = extents.y = 0;
        return extents;
    }
    if (coordinates == ATK_XY_SCREEN) {
        extents.x += node.tree->frame->extents.x;
        extents.y += node.tree->frame->extents.y;
    } else if (coordinates == ATK_XY_PARENT && node.parent != nullptr && node.parent->kind != NodeKind::frame) {
        extents.x -= node.parent->extents.x;
        extents.y -= node.parent->extents.y;
    }
    return extents;
}

}  // namespace toolkit::atk
