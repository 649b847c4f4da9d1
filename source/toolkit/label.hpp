// A line of text that wraps when the window is narrower than it.
#pragma once

#include <string>
#include <utility>

#include "widget.hpp"

namespace toolkit {

class Label : public Widget {
public:
    explicit Label(std::string text) : text_(std::move(text)) {}

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

    void accept(WidgetVisitor& visitor) override { visitor.visit(*this); }

private:
    std::string text_;
};

}  // namespace toolkit
