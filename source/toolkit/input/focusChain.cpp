/*
 * Flattens the widget tree depth first into a list of entries and buttons, then steps through that
 * list with wrap-around. The list is rebuilt on each call, so it follows the tree as it stands.
 */
#include "focusChain.hpp"

#include <algorithm>

#include "toolkit/widgets/visitWidget.hpp"

namespace toolkit {

namespace {

void collect(Widget& widget, std::vector<Widget*>& chain) {
    visitWidget(widget, overloaded{
        [&](Entry& entry) { chain.push_back(&entry); },
        [&](Button& button) { chain.push_back(&button); },
        [&](VerticalBox& box) {
            for (Widget* child : box.children()) collect(*child, chain);
        },
        [&](Grid& grid) {
            for (Widget* child : grid.children()) collect(*child, chain);
        },
        [](auto&) {},
    });
}

}  // namespace

std::vector<Widget*> focusableWidgets(Widget& root) {
    std::vector<Widget*> chain;
    collect(root, chain);
    return chain;
}

Widget* nextInFocusChain(Widget& root, const Widget* current, bool backwards) {
    const auto chain = focusableWidgets(root);
    if (chain.empty()) return nullptr;
    const auto at = std::find(chain.begin(), chain.end(), current);
    // A null current is never in the chain, so it lands here too.
    if (at == chain.end()) return backwards ? chain.back() : chain.front();
    const auto index = static_cast<std::size_t>(at - chain.begin());
    const std::size_t size = chain.size();
    // Adding size first keeps the unsigned index from going below zero: with 3 controls, backwards
    // from index 0 gives (0 + 3 - 1) % 3 = 2, the last.
    return chain[backwards ? (index + size - 1) % size : (index + 1) % size];
}

}  // namespace toolkit
