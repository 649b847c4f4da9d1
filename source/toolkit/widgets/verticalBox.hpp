// Stacks its children top to bottom, each as wide as the box. It does not own them.
#pragma once

#include <initializer_list>
#include <vector>

#include "widget.hpp"

namespace toolkit {

class VerticalBox : public Widget {
public:
    VerticalBox(std::initializer_list<Widget*> children) : children_(children) {}

    const std::vector<Widget*>& children() const { return children_; }

    void accept(WidgetVisitor& visitor) override { visitor.visit(*this); }

private:
    std::vector<Widget*> children_;
};

}  // namespace toolkit
