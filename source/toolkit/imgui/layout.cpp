/*
 * Works out how wide and high a widget tree must be, then places it with the same sums.
 * minimumWidth, preferredWidth and heightAt walk down the tree and combine the children's sizes;
 * draw measures the children of a box or grid again at the width it was given and passes each one
 * a rectangle. Width is settled before height, since wrapping makes a label's height depend on it.
 * No sizes are cached here, and draw leaves its rectangles and index ranges in FrameState.
 */
#include "layout.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "controlDrawing.hpp"
#include "toolkit/widgets/visitWidget.hpp"

namespace toolkit::imgui {

namespace {

float textWidth(std::string_view text) {
    return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

// A wrapping label can be as narrow as its widest word.
float widestWord(const std::string& text) {
    // Splits at spaces only. For a text of "ab cd", start goes 0, 3, 6 and stops past the length
    // of 5; an empty text counts as one word of width 0.
    float widest = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        widest = std::max(widest, textWidth(std::string_view(text).substr(start, end - start)));
        start = end + 1;
    }
    return std::ceil(widest);
}

float controlWidth(std::string_view text) {
    return std::ceil(textWidth(text) + 2 * ImGui::GetStyle().FramePadding.x);
}

// A box expands when a spacer sits anywhere below it through boxes alone; a grid never does, even
// with a spacer in a cell.
bool expands(Widget& widget) {
    bool result = false;
    visitWidget(widget, overloaded{
        [&](Spacer&) { result = true; },
        [&](VerticalBox& box) {
            result = std::any_of(box.children().begin(), box.children().end(),
                                 [](Widget* child) { return expands(*child); });
        },
        [](auto&) {},
    });
    return result;
}

float spacingX() { return ImGui::GetStyle().ItemSpacing.x; }
float spacingY() { return ImGui::GetStyle().ItemSpacing.y; }

float gridCellWidth(const Grid& grid, float width) {
    const int columns = grid.columns();
    // Rounded down so that cells and gaps do not exceed the width: 3 columns in 300 with a spacing
    // of 8 give (300 - 16) / 3 = 94.67, so 94 each. Needs at least one column.
    return std::floor((width - spacingX() * static_cast<float>(columns - 1)) / static_cast<float>(columns));
}

template <typename Measure>
float widestChild(const std::vector<Widget*>& children, Measure measure) {
    float widest = 0;
    for (Widget* child : children) widest = std::max(widest, measure(*child));
    return widest;
}

template <typename Measure>
float gridWidth(const Grid& grid, Measure measure) {
    const auto columns = static_cast<float>(grid.columns());
    return columns * widestChild(grid.children(), measure) + spacingX() * (columns - 1);
}

std::vector<float> gridRowHeights(const Grid& grid, float cellWidth) {
    const auto columns = static_cast<std::size_t>(grid.columns());
    // Rounded up to count a partly filled last row: 7 children in 3 columns give (7 + 2) / 3 = 3
    // rows, and no children give none.
    std::vector<float> rows((grid.children().size() + columns - 1) / columns, 0.0f);
    for (std::size_t i = 0; i < grid.children().size(); ++i)
        rows[i / columns] = std::max(rows[i / columns], heightAt(*grid.children()[i], cellWidth));
    return rows;
}

float stackedHeight(const std::vector<float>& heights) {
    float total = 0;
    for (float height : heights) total += height;
    // Gaps lie only between items, so 20, 30 and 10 with a spacing of 4 make 68. The check for
    // empty keeps size() - 1 from wrapping around.
    if (!heights.empty()) total += spacingY() * static_cast<float>(heights.size() - 1);
    return total;
}

// Each control's share of the draw list, so that a frame can tell which of
// them drew anything different.
template <typename Draw>
void drawControl(const Widget& control, FrameState& state, Draw drawIt) {
    const ImDrawList* list = ImGui::GetWindowDrawList();
    const int from = list->IdxBuffer.Size;
    drawIt();
    // The range is half-open, in positions of the index buffer; both ends are equal when the
    // control drew nothing.
    state.drawnRanges.push_back({&control, from, list->IdxBuffer.Size});
}

}  // namespace

float minimumWidth(Widget& widget) {
    float result = 0;
    visitWidget(widget, overloaded{
        [&](Label& label) { result = widestWord(label.text()); },
        [&](Entry& entry) { result = controlWidth(entry.placeholder()); },
        [&](Button& button) { result = controlWidth(button.caption()); },
        [&](Spacer&) { result = 0; },
        [&](VerticalBox& box) { result = widestChild(box.children(), minimumWidth); },
        [&](Grid& grid) { result = gridWidth(grid, minimumWidth); },
    });
    return result;
}

float preferredWidth(Widget& widget) {
    float result = 0;
    visitWidget(widget, overloaded{
        [&](Label& label) { result = std::ceil(textWidth(label.text())); },
        [&](VerticalBox& box) { result = widestChild(box.children(), preferredWidth); },
        [&](Grid& grid) { result = gridWidth(grid, preferredWidth); },
        [&](auto& other) { result = minimumWidth(other); },
    });
    return result;
}

float heightAt(Widget& widget, float width) {
    float result = 0;
    visitWidget(widget, overloaded{
        [&](Label& label) {
            result = ImGui::CalcTextSize(label.text().c_str(), nullptr, false, width).y;
        },
        [&](Entry&) { result = ImGui::GetFrameHeight(); },
        [&](Button&) { result = ImGui::GetFrameHeight(); },
        [&](Spacer&) { result = 0; },
        [&](VerticalBox& box) {
            std::vector<float> heights;
            for (Widget* child : box.children()) heights.push_back(heightAt(*child, width));
            // A spacer adds no height here but still counts for a gap: heights of 20, 0 and 30
            // with a spacing of 4 make 58.
            result = stackedHeight(heights);
        },
        [&](Grid& grid) { result = stackedHeight(gridRowHeights(grid, gridCellWidth(grid, width))); },
    });
    return std::ceil(result);
}

void draw(Widget& widget, ImVec2 topLeft, ImVec2 size, FrameState& state) {
    state.drawnAt[&widget] = {topLeft, size};
    // The address keeps controls with equal captions apart in ImGui, and has to stay the same
    // between frames for ImGui to recognise the control.
    ImGui::PushID(&widget);
    visitWidget(widget, overloaded{
        [&](Label& label) { drawControl(label, state, [&] { drawLabel(label, topLeft, size, state); }); },
        [&](Entry& entry) { drawControl(entry, state, [&] { drawEntry(entry, topLeft, size, state); }); },
        [&](Button& button) { drawControl(button, state, [&] { drawButton(button, topLeft, size, state); }); },
        [&](Spacer&) {},
        [&](VerticalBox& box) {
            std::vector<float> heights;
            std::vector<bool> expanding;
            for (Widget* child : box.children()) {
                heights.push_back(heightAt(*child, size.x));
                expanding.push_back(expands(*child));
            }
            const auto expandingCount = static_cast<float>(std::count(expanding.begin(), expanding.end(), true));
            // Height left over goes to the expanding children in equal whole shares: 61 spare
            // between two gives 30 each and leaves 1 unused. With too little height, extra is 0
            // and the children run past the bottom rather than shrink.
            const float extra = std::max(0.0f, size.y - stackedHeight(heights));
            float y = topLeft.y;
            for (std::size_t i = 0; i < heights.size(); ++i) {
                const float height = heights[i] + (expanding[i] ? std::floor(extra / expandingCount) : 0.0f);
                draw(*box.children()[i], ImVec2(topLeft.x, y), ImVec2(size.x, height), state);
                y += height + spacingY();
            }
        },
        [&](Grid& grid) {
            const float cellWidth = gridCellWidth(grid, size.x);
            const auto rowHeights = gridRowHeights(grid, cellWidth);
            const auto columns = static_cast<std::size_t>(grid.columns());
            float y = topLeft.y;
            for (std::size_t i = 0; i < grid.children().size(); ++i) {
                const auto column = static_cast<float>(i % columns);
                const float x = topLeft.x + column * (cellWidth + spacingX());
                draw(*grid.children()[i], ImVec2(x, y), ImVec2(cellWidth, rowHeights[i / columns]), state);
                // Moves down after a row's last column. Rows keep their measured height, so a grid
                // does not fill spare height in size.y.
                if (i % columns == columns - 1) y += rowHeights[i / columns] + spacingY();
            }
        },
    });
    ImGui::PopID();
}

}  // namespace toolkit::imgui
