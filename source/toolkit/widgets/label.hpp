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
    // Every setting counts, the same text again too: a message given twice
    // (a second refusal) is news to whoever listens for it.
    void setText(std::string text) {
        text_ = std::move(text);
        ++settings_;
    }
    unsigned long settings() const { return settings_; }

    // What "Copy" puts on the clipboard for this label (its menu, or Ctrl+C
    // when no entry is being edited); empty when there is nothing to copy.
    const std::string& copyText() const { return copyText_; }
    void setCopyText(std::string text) { copyText_ = std::move(text); }

    void accept(WidgetVisitor& visitor) override { visitor.visit(*this); }

private:
    std::string text_;
    unsigned long settings_ = 0;
    std::string copyText_;
};

}  // namespace toolkit
