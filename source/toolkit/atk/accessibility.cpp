#include "accessibility.hpp"

#include <atk-bridge.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "accessibleMenu.hpp"
#include "accessibleTree.hpp"
#include "atkUtil.hpp"
#include "busSearch.hpp"
#include "registryWatch.hpp"
#include "tellChanges.hpp"
#include "toolkit/widgets/label.hpp"

namespace toolkit::atk {

namespace {

bool running = false;
// The bridge, once on the bus, stays there until the process ends (see
// ~BridgedAccessibility) with the root it was given: no later layer can join.
bool joined = false;

// Long enough for a session bus that is slow to start the accessibility bus;
// a bus that answers later is not joined.
constexpr std::chrono::seconds searchLimit{20};

// The bridge keeps the root for good and ATK goes on handing it out: it stays
// alive and reachable here, reading as defunct.
AtkObject* lastRoot = nullptr;

// The bridge once it is on the bus; what JoiningAccessibility hands on to.
class BridgedAccessibility final {
public:
    BridgedAccessibility(std::unique_ptr<Tree> tree, std::string busAddress)
        : tree_(std::move(tree)), registry_(std::move(busAddress)) {}

    BridgedAccessibility(const BridgedAccessibility&) = delete;
    BridgedAccessibility& operator=(const BridgedAccessibility&) = delete;

    // atk_bridge_adaptor_cleanup() is not called: the bridge of at-spi2-core
    // 2.56 then frees its cache without taking back the weak references it put
    // on every object a screen reader saw, and each object freed afterwards
    // writes into the freed cache (a crash on closing). So the bridge stays
    // on the bus until the process ends, as it does under GTK, and the objects
    // go while its tables are alive to forget them.
    ~BridgedAccessibility() {
        Tree& tree = *tree_;
        // Said while the objects still answer, as the bridge's cleanup would.
        if (focused_ != nullptr) tellFocus(*focused_, false);
        tellActive(tree, false);
        if (created_) g_signal_emit_by_name(tree.frame->object, "destroy");
        for (const auto& node : tree.nodes) detachAccessible(node->object);
        for (auto node = tree.nodes.rbegin(); node != tree.nodes.rend(); ++node)
            if (node->get() != tree.root) g_object_unref((*node)->object);
        if (lastRoot != nullptr) g_object_unref(lastRoot);
        lastRoot = tree.root->object;
    }

    void update() {
        Tree& tree = *tree_;
        const PopupMenu* menu = tree.access.menu();
        if (!showsMenu(tree, menu)) {
            // The focus leaves a menu before it goes.
            if (focused_ != nullptr && inMenu(*focused_)) {
                tellFocus(*focused_, false);
                focused_ = nullptr;
            }
            removeMenu(tree);
            if (menu != nullptr) addMenu(tree, *menu);
        }
        if (menu != nullptr) tellMenu(tree, *menu);
        // The window's arrival, activation and focus wait for a listener, so the
        // screen reader hears of them even when the first frames come before the
        // bridge is ready; texts and extents are simply kept up to date.
        if (eventsListened()) {
            if (!created_) {
                created_ = true;
                g_signal_emit_by_name(tree.frame->object, "create");
            }
            // Focus leaves before the window deactivates and arrives after it
            // activates. While a menu is open it has the focus.
            const bool active = tree.access.windowActive();
            Node* focus = !active         ? nullptr
                          : menu != nullptr ? menuFocus(tree, *menu)
                                            : nodeFor(tree, tree.access.focusedWidget());
            if (focused_ != nullptr && focused_ != focus) tellFocus(*focused_, false);
            tellActive(tree, active);
            if (focus != nullptr && focus != focused_) tellFocus(*focus, true);
            focused_ = focus;
        }
        tellExtents(*tree.frame, tree.access.windowExtents());

        // Every label set since, even to the text it had, is news: a second
        // refusal is heard as the first was.
        std::vector<std::string> news;
        for (const auto& node : tree.nodes) {
            if (node->kind == NodeKind::entry) tellEntry(*node);
            if (node->kind != NodeKind::label) continue;
            const auto& label = *static_cast<const Label*>(node->widget);
            tellText(*node, label.text());
            if (std::exchange(node->settings, label.settings()) != label.settings() && !label.text().empty())
                news.push_back(label.text());
        }
        for (Node* child : tree.frame->children)
            if (child->widget != nullptr) measure(*child, true);
        if (!news.empty()) announce(tree, join(news));
    }

    bool keyEvent(const KeyEvent& event) {
        if (!registry_.answering()) return false;
        const auto offeredAt = std::chrono::steady_clock::now();
        const bool taken = offerKey(event);
        registry_.offered(std::chrono::steady_clock::now() - offeredAt, taken);
        return taken;
    }

private:
    static std::string join(const std::vector<std::string>& lines) {
        std::string message;
        for (const std::string& line : lines) message += (message.empty() ? "" : "\n") + line;
        return message;
    }

    std::unique_ptr<Tree> tree_;
    RegistryWatch registry_;
    bool created_ = false;
    Node* focused_ = nullptr;
};

// Looks for the bus first and joins it on the UI thread once it has answered.
class JoiningAccessibility final : public Accessibility {
public:
    JoiningAccessibility(Application& application, Window& window, WindowAccess& access)
        : application_(application), window_(window), access_(access), search_(searchLimit) {
        running = true;
    }

    JoiningAccessibility(const JoiningAccessibility&) = delete;
    JoiningAccessibility& operator=(const JoiningAccessibility&) = delete;

    ~JoiningAccessibility() override {
        bridge_.reset();
        running = false;
    }

    BusState busState() const override { return state_; }

    void update() override {
        if (state_ == BusState::looking) join();
        if (bridge_) bridge_->update();
    }

    bool keyEvent(const KeyEvent& event) override { return bridge_ && bridge_->keyEvent(event); }

private:
    void join() {
        const BusOutcome outcome = search_.outcome();
        if (outcome == BusOutcome::looking) return;
        state_ = BusState::absent;
        if (outcome != BusOutcome::found) return;
        auto tree = buildTree(application_, window_, access_);
        // ATK asks for the root while the bridge starts.
        setAtkRoot(tree->root->object);
        bridge_ = std::make_unique<BridgedAccessibility>(std::move(tree), search_.address());
        // The buses have just answered the search, so this waits for nothing but them.
        if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
            bridge_.reset();
            return;
        }
        joined = true;
        state_ = BusState::joined;
    }

    Application& application_;
    Window& window_;
    WindowAccess& access_;
    BusSearch search_;
    BusState state_ = BusState::looking;
    std::unique_ptr<BridgedAccessibility> bridge_;
};

}  // namespace

std::unique_ptr<Accessibility> Accessibility::start(Application& application, Window& window,
                                                    WindowAccess& access) {
    if (running || joined) return nullptr;
    return std::make_unique<JoiningAccessibility>(application, window, access);
}

}  // namespace toolkit::atk
