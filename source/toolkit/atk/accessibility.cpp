#include "accessibility.hpp"

#include <atk-bridge.h>

#include <string>
#include <vector>

#include "accessibleTree.hpp"
#include "atkUtil.hpp"
#include "busProbe.hpp"
#include "tellChanges.hpp"

namespace toolkit::atk {

namespace {

bool running = false;

// The bridge takes a reference to the root that it never gives back, so a
// root freed with the rest would be reported as a leak: it stays reachable here.
AtkObject* lastRoot = nullptr;

class BridgedAccessibility final : public Accessibility {
public:
    explicit BridgedAccessibility(std::unique_ptr<Tree> tree) : tree_(std::move(tree)) {}

    BridgedAccessibility(const BridgedAccessibility&) = delete;
    BridgedAccessibility& operator=(const BridgedAccessibility&) = delete;

    ~BridgedAccessibility() override {
        // Tells AT-SPI the window is gone while the objects still answer.
        atk_bridge_adaptor_cleanup();
        setAtkRoot(nullptr);
        for (const auto& node : tree_->nodes) detachAccessible(node->object);
        for (auto node = tree_->nodes.rbegin(); node != tree_->nodes.rend(); ++node)
            if (node->get() != tree_->root) g_object_unref((*node)->object);
        if (lastRoot != nullptr) g_object_unref(lastRoot);
        lastRoot = tree_->root->object;
        running = false;
    }

    void update() override {
        Tree& tree = *tree_;
        // The window's arrival, activation and focus wait for a listener, so the
        // screen reader hears of them even when the first frames come before the
        // bridge is ready; texts and extents are simply kept up to date.
        if (eventsListened()) {
            if (!created_) {
                created_ = true;
                g_signal_emit_by_name(tree.frame->object, "create");
            }
            // Focus leaves before the window deactivates and arrives after it activates.
            const bool active = tree.access.windowActive();
            Node* focus = active ? nodeFor(tree, tree.access.focusedWidget()) : nullptr;
            if (focused_ != nullptr && focused_ != focus) tellFocus(*focused_, false);
            tellActive(tree, active);
            if (focus != nullptr && focus != focused_) tellFocus(*focus, true);
            focused_ = focus;
        }
        tellExtents(*tree.frame, tree.access.windowExtents());

        std::vector<std::string> news;
        for (const auto& node : tree.nodes) {
            if (node->kind != NodeKind::label && node->kind != NodeKind::entry) continue;
            if (tellText(*node, currentText(*node)) && node->kind == NodeKind::label && !node->text.empty())
                news.push_back(node->text);
        }
        for (Node* child : tree.frame->children)
            if (child->widget != nullptr) measure(*child, true);
        if (!news.empty()) announce(tree, join(news));
    }

    bool keyEvent(const KeyEvent& event) override { return offerKey(event); }

private:
    static std::string join(const std::vector<std::string>& lines) {
        std::string message;
        for (const std::string& line : lines) message += (message.empty() ? "" : "\n") + line;
        return message;
    }

    std::unique_ptr<Tree> tree_;
    bool created_ = false;
    Node* focused_ = nullptr;
};

}  // namespace

std::unique_ptr<Accessibility> Accessibility::start(Application& application, Window& window,
                                                    WindowAccess& access) {
    if (running || !accessibilityBusAvailable()) return nullptr;
    auto tree = buildTree(application, window, access);
    // ATK asks for the root while the bridge starts.
    setAtkRoot(tree->root->object);
    auto accessibility = std::make_unique<BridgedAccessibility>(std::move(tree));
    running = true;
    if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) return nullptr;
    return accessibility;
}

}  // namespace toolkit::atk
