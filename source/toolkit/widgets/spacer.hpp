// Empty space that takes whatever height its box has beyond what the rest needs.
#pragma once

#include "widget.hpp"

namespace toolkit {

class Spacer : public Widget {
public:
    void accept(WidgetVisitor& visitor) override { visitor.visit(*this); }
};

}  // namespace toolkit
