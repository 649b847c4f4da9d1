// A single-line text entry. Enter in it runs its activate action, if any.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "widget.hpp"

namespace toolkit {

class Entry : public Widget {
public:
    Entry() = default;

    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

    void setActivateAction(std::function<void()> action) { activateAction_ = std::move(action); }
    void activate() {
        if (activateAction_) activateAction_();
    }

    void accept(WidgetVisitor& visitor) override { visitor.visit(*this); }

private:
    std::string placeholder_;
    std::string text_;
    std::function<void()> activateAction_;
};

}  // namespace toolkit
