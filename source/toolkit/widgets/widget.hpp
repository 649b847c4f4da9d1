// The retained widget layer: widgets are plain objects holding their state, so
// the program's logic can act on them and be tested without a display. Only
// the window's loop (toolkit/imgui/) reads them to draw.
#pragma once

namespace toolkit {

class Label;
class Entry;
class Button;
class Spacer;
class VerticalBox;
class Grid;

// Lets the drawing code tell widgets apart without the widgets knowing how they are drawn.
class WidgetVisitor {
public:
    virtual ~WidgetVisitor() = default;
    virtual void visit(Label& label) = 0;
    virtual void visit(Entry& entry) = 0;
    virtual void visit(Button& button) = 0;
    virtual void visit(Spacer& spacer) = 0;
    virtual void visit(VerticalBox& box) = 0;
    virtual void visit(Grid& grid) = 0;
};

class Widget {
public:
    Widget() = default;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;
    virtual ~Widget() = default;

    virtual void accept(WidgetVisitor& visitor) = 0;
};

}  // namespace toolkit
