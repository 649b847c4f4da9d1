// Lays its children out row by row in a fixed number of columns of equal width.
// It does not own them.
#pragma once

#include <initializer_list>
#include <vector>

#include "widget.hpp"

namespace toolkit {

class Grid : public Widget {
public:
    Grid(int columns, std::initializer_list<Widget*> children)
        : columns_(columns < 1 ? 1 : columns), children_(children) {}

    int columns() const { return columns_; }
    const std::vector<Widget*>& children() const { return children_; }

    void accept(WidgetVisitor& visitor) override { visitor.visit(*this); }

private:
    int columns_;
    std::vector<Widget*> children_;
};

}  // namespace toolkit
