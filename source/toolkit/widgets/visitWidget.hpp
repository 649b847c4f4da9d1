// Runs the overload of `function` that fits the widget's kind, so code that
// treats kinds differently reads as one overload set instead of a visitor class.
#pragma once

#include "button.hpp"
#include "entry.hpp"
#include "grid.hpp"
#include "label.hpp"
#include "spacer.hpp"
#include "verticalBox.hpp"
#include "widget.hpp"

namespace toolkit {

template <typename... Functions>
struct overloaded : Functions... {
    using Functions::operator()...;
};
// Needed by compilers without deduction for aggregates (clang before 17).
template <typename... Functions>
overloaded(Functions...) -> overloaded<Functions...>;

template <typename Function>
void visitWidget(Widget& widget, Function&& function) {
    struct Forwarder : WidgetVisitor {
        explicit Forwarder(Function& f) : f_(f) {}
        void visit(Label& label) override { f_(label); }
        void visit(Entry& entry) override { f_(entry); }
        void visit(Button& button) override { f_(button); }
        void visit(Spacer& spacer) override { f_(spacer); }
        void visit(VerticalBox& box) override { f_(box); }
        void visit(Grid& grid) override { f_(grid); }
        Function& f_;
    };
    Forwarder forwarder(function);
    widget.accept(forwarder);
}

}  // namespace toolkit
