// A push button; its action runs on the UI thread when it is pressed.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "widget.hpp"

namespace toolkit {

class Button : public Widget {
public:
    Button(std::string caption, std::function<void()> action)
        : caption_(std::move(caption)), action_(std::move(action)) {}

    const std::string& caption() const { return caption_; }
    void setAction(std::function<void()> action) { action_ = std::move(action); }

    void press() {
        if (action_) action_();
    }

    void accept(WidgetVisitor& visitor) override { visitor.visit(*this); }

private:
    std::string caption_;
    std::function<void()> action_;
};

}  // namespace toolkit
