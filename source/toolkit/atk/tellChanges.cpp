/*
 * Compares a node's record of what was last told with the present state, and where they differ
 * stores the new state and emits the matching ATK signals. The record in Node and Tree is the
 * shared state: AtkText answers from it, so each function updates it before the signals that
 * describe the new state. Calling again with nothing changed emits nothing, except for announce,
 * which speaks every time.
 */
#include "tellChanges.hpp"

#include "textSegments.hpp"
#include "toolkit/widgets/entry.hpp"

namespace toolkit::atk {

namespace {

void emitTextRemoved(AtkObject* object, const std::string& text, int start, int end) {
    // A pure insertion has start equal to beforeEnd, so no removal is told; a pure deletion
    // likewise tells no insertion.
    if (start >= end) return;
    g_signal_emit_by_name(object, "text-remove", start, end - start, substring(text, start, end).c_str());
}

void emitTextInserted(AtkObject* object, const std::string& text, int start, int end) {
    if (start >= end) return;
    g_signal_emit_by_name(object, "text-insert", start, end - start, substring(text, start, end).c_str());
}

}  // namespace

bool tellText(Node& node, const std::string& now) {
    if (node.text == now) return false;
    const std::string before = std::move(node.text);
    // A label is read again whole; an entry tells only the edit.
    const TextEdit edit = node.kind == NodeKind::entry
                              ? textEdit(before, now)
                              : TextEdit{0, characterCount(before), characterCount(now)};
    // Removed while the old text still answers, inserted once the new one does.
    node.text = before;
    emitTextRemoved(node.object, before, edit.start, edit.beforeEnd);
    node.text = now;
    emitTextInserted(node.object, now, edit.start, edit.afterEnd);
    if (node.kind != NodeKind::entry) g_object_notify(G_OBJECT(node.object), "accessible-name");
    return true;
}

void tellEntry(Node& node) {
    // The cast is unchecked: the node must stand for an entry.
    const auto& entry = *static_cast<const Entry*>(node.widget);
    // The text goes first, so that the caret and selection told next are offsets into text the
    // reader already has.
    tellText(node, entry.text());
    const int caret = characterOffset(entry.text(), entry.caret());
    const int anchor = characterOffset(entry.text(), entry.anchor());
    // With a selection now, either end moving counts; without one, only losing an earlier one
    // does. Caret 3 to 4 with nothing selected gives false, while selection 2 to 5 collapsing at 5
    // gives true.
    const bool selectionChanged = caret != anchor ? caret != node.caret || anchor != node.anchor
                                                  : node.caret != node.anchor;
    const bool caretMoved = caret != node.caret;
    // Stored before the signals, since a handler may ask for the caret or selection at once.
    node.caret = caret;
    node.anchor = anchor;
    if (selectionChanged) g_signal_emit_by_name(node.object, "text-selection-changed");
    if (caretMoved) g_signal_emit_by_name(node.object, "text-caret-moved", caret);
}

void tellFocus(Node& node, bool focused) {
    if (node.focused == focused) return;
    node.focused = focused;
    atk_object_notify_state_change(node.object, ATK_STATE_FOCUSED, focused);
    g_signal_emit_by_name(node.object, "focus-event", focused);
    if (focused) {
        // The bridge's focus tracker sends the "focus:" event; deprecated in ATK, still used.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        atk_focus_tracker_notify(node.object);
#pragma GCC diagnostic pop
    }
}

void tellExtents(Node& node, Rect now) {
    if (node.extents == now) return;
    node.extents = now;
    AtkRectangle bounds{now.x, now.y, now.width, now.height};
    g_signal_emit_by_name(node.object, "bounds-changed", &bounds);
}

void tellActive(Tree& tree, bool active) {
    if (tree.active == active) return;
    tree.active = active;
    atk_object_notify_state_change(tree.frame->object, ATK_STATE_ACTIVE, active);
    g_signal_emit_by_name(tree.frame->object, active ? "activate" : "deactivate");
}

void announce(Tree& tree, const std::string& message) {
    Node& notification = *tree.notification;
    AtkObject* object = notification.object;
    // A notification still showing is hidden first; otherwise setting SHOWING again would be no
    // change to report.
    if (notification.shown) {
        notification.shown = false;
        atk_object_notify_state_change(object, ATK_STATE_SHOWING, FALSE);
    }
    notification.text = message;
    g_object_notify(G_OBJECT(object), "accessible-name");
    notification.shown = true;
    atk_object_notify_state_change(object, ATK_STATE_SHOWING, TRUE);
}

}  // namespace toolkit::atk
