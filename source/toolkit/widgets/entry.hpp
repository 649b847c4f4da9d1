// A single-line text entry: its text, and its caret and selection as the user
// or a screen reader left them, kept while it is not being edited. Enter in
// it runs its activate action, if any.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "textSelection.hpp"
#include "widget.hpp"

namespace toolkit {

class Entry : public Widget {
public:
    Entry() = default;

    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }

    const std::string& text() const { return text_; }
    // A new text: the caret goes to its end, nothing selected.
    void setText(std::string text) {
        text_ = std::move(text);
        caret_ = anchor_ = text_.size();
    }

    // Byte offsets at character boundaries: the caret, where typing goes, and
    // the anchor, the selection's other end (the caret's own place when
    // nothing is selected).
    std::size_t caret() const { return caret_; }
    std::size_t anchor() const { return anchor_; }
    TextSelection selection() const { return {std::min(caret_, anchor_), std::max(caret_, anchor_)}; }
    // Kept within the text.
    void setCursor(std::size_t caret, std::size_t anchor) {
        caret_ = std::min(caret, text_.size());
        anchor_ = std::min(anchor, text_.size());
    }

    void setActivateAction(std::function<void()> action) { activateAction_ = std::move(action); }
    void activate() {
        if (activateAction_) activateAction_();
    }

    void accept(WidgetVisitor& visitor) override { visitor.visit(*this); }

private:
    std::string placeholder_;
    std::string text_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    std::function<void()> activateAction_;
};

}  // namespace toolkit
