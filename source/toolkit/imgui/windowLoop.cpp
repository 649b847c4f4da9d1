// The window's life: opens it, shows it with its first frame already right,
// sleeps until something happens, draws, and closes. With windowFrame.cpp the
// only code that drives GLFW and Dear ImGui.
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl2.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "accessibleWindow.hpp"
#include "entryClipboard.hpp"
#include "theme.hpp"
#include "toolkit/desktop/colorScheme.hpp"
#include "toolkit/display/contextCreation.hpp"
#include "toolkit/display/displayServer.hpp"
#include "toolkit/display/glibWait.hpp"
#include "toolkit/display/otherToolkitsOffTheBus.hpp"
#include "toolkit/input/focusChain.hpp"
#include "toolkit/input/pastedText.hpp"
#include "toolkit/startupMarks.hpp"
#include "toolkit/widgets/window.hpp"
#include "windowCursor.hpp"
#include "windowFont.hpp"
#include "windowFrame.hpp"
#include "windowInput.hpp"

namespace toolkit {

namespace {

// ImGui shows some changes a frame late (a click's effect, a popup's first
// size), so each wake-up draws a few frames before sleeping again.
constexpr int framesPerWakeUp = 3;
// The desktop's light or dark preference comes a few ms after the window is
// made (measured 1 to 14); the first frame waits this long at most for it.
constexpr std::chrono::milliseconds firstLookWait{50};

// What needs no window: it can lay out before there is one.
void createImGui(desktop::ColorScheme scheme, float scale, const imgui::WindowFont& font) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext(font.atlas.get());
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the program keeps no state between runs
    io.LogFilename = nullptr;
    io.FontGlobalScale = font.globalScale;
    imgui::applyLook(scheme);
    ImGui::GetStyle().ScaleAllSizes(scale);
}

void attachImGui(GLFWwindow* window) {
    ImGuiIO& io = ImGui::GetIO();
    // Input reaches ImGui through WindowInput, not the backend's callbacks.
    ImGui_ImplGlfw_InitForOpenGL(window, false);
    // Told the pointer is over the window, the backend leaves its position to
    // our events instead of polling it, which would jump ahead of the queue.
    ImGui_ImplGlfw_CursorEnterCallback(window, GLFW_TRUE);
    io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
    imgui::askForPastesAfterFrames();
    ImGui_ImplOpenGL2_Init();
}

// Text made anew for an output of another scale, so it stays sharp there.
void useFont(imgui::WindowFont& current, imgui::WindowFont next) {
    ImGui_ImplOpenGL2_DestroyFontsTexture();
    current = std::move(next);
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts = current.atlas.get();
    io.FontDefault = nullptr;
    io.FontGlobalScale = current.globalScale;
    ImGui_ImplOpenGL2_CreateFontsTexture();
}

// The layout's scale stays as the window opened: only the font's sharpness
// depends on the output it is on.
void followOutputScale(display::DrawingScale now, float layoutScale, float& rasterScale, imgui::WindowFont& font) {
    if (now.font == rasterScale) return;
    STARTUP_MARK("font made again");
    rasterScale = now.font;
    useFont(font, imgui::loadWindowFont(layoutScale, rasterScale).get());
}

// The window's size in whole pixels of its buffer (a fractional scale's).
imgui::WindowSize onWholePixels(imgui::WindowSize size, const display::DisplayServer& displayServer) {
    return {displayServer.wholePixelUnits(size.width), displayServer.wholePixelUnits(size.height)};
}

// Text selected in an entry becomes the PRIMARY selection; the same text
// selected again is offered again, as another program may have taken it since.
void sharePrimarySelection(const imgui::FrameState& frame, display::DisplayServer& displayServer, std::string& shared) {
    if (frame.selection.empty()) shared.clear();
    else if (frame.selection != shared) {
        shared = frame.selection;
        displayServer.setPrimarySelection(shared);
    }
}

// A paste asks for the text and the loop goes on: the text goes in at the
// caret when it comes, if the entry that asked still has the focus. Ctrl+V
// and the menu paste the clipboard; a middle click, PRIMARY where the pointer
// is. A text that comes before the click that gives the entry the focus has
// been seen (a fast owner's) waits for it.
void askForPastes(imgui::FrameState& frame, display::DisplayServer& displayServer, imgui::WindowInput& input,
                  const Window& window, bool& arrived) {
    const auto stillFor = [&window, &input](const Entry* entry) {
        return window.focusedWidget() == entry || input.waiting();
    };
    const auto ask = [&](display::Selection which, const Entry* entry) {
        displayServer.requestSelection(which, [&frame, &arrived, stillFor, entry](std::string text) {
            if (!stillFor(entry)) return;
            frame.pasteArrived = imgui::FrameState::ArrivedPaste{entry, pastedLine(text)};
            arrived = true;
        });
    };
    if (const Entry* entry = std::exchange(frame.pasteAsked, nullptr)) ask(display::Selection::clipboard, entry);
    if (const Entry* entry = frame.middleClicked) {
        input.clickAtPointer();
        ask(display::Selection::primary, entry);
    }
    // The focus moved on before the entry took it.
    if (frame.pasteArrived && !stillFor(frame.pasteArrived->entry)) frame.pasteArrived.reset();
}

void tearDownImGui() {
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
}

}  // namespace

std::optional<std::string> Window::showAndRun() {
    STARTUP_MARK("showAndRun entered");
    auto offTheBus = std::make_optional<display::OtherToolkitsOffTheBus>();
    // First, so that GLib connects to the bus while the window is made.
    desktop::ColorSchemeWatch colorScheme;
    STARTUP_MARK("colour scheme asked");
    // The title names the program, as its X11 class and Wayland app_id do.
    auto started = display::startDisplayServer(title_);
    offTheBus.reset();
    STARTUP_MARK("display server started");
    if (auto* failure = std::get_if<std::string>(&started)) return *failure;
    auto displayServer = std::move(std::get<std::unique_ptr<display::DisplayServer>>(started));
    const display::DrawingScale scale = displayServer->scale();
    auto fontLoading = imgui::loadWindowFont(scale.layout, scale.font);
    STARTUP_MARK("font thread started");

    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHintString(GLFW_X11_CLASS_NAME, title_.c_str());
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, title_.c_str());
    // The desktop entry's name, so that docks show its icon for the window.
    glfwWindowHintString(GLFW_WAYLAND_APP_ID, title_.c_str());
    // Outlives the ImGui context, which only borrows it.
    imgui::WindowFont font;
    // Where the first buffer shown keeps the size the window is made at, it
    // is made at its natural size, laid out first; elsewhere the font is made
    // while GLFW and Mesa make the window, and the window is sized after.
    std::optional<imgui::WindowSize> measured;
    if (displayServer->firstBufferKeepsOpeningSize()) {
        font = fontLoading.get();
        createImGui(colorScheme.current(), scale.layout, font);
        measured = onWholePixels(imgui::naturalSize(content_), *displayServer);
    }
    const imgui::WindowSize opening = measured.value_or(imgui::WindowSize{400, 300});
    GLFWwindow* window = display::createWindow(opening.width, opening.height, title_.c_str());
    STARTUP_MARK("window created");
    if (ImGui::GetCurrentContext() == nullptr) {
        font = fontLoading.get();
        STARTUP_MARK("font received");
        createImGui(colorScheme.current(), scale.layout, font);
    }
    if (window == nullptr) {
        const std::string failure = display::lastDisplayError();
        ImGui::DestroyContext();
        displayServer.reset();
        glfwTerminate();
        return failure;
    }
    attachImGui(window);
    STARTUP_MARK("imgui set up");
    bool lookChanged = false;
    colorScheme.onChange([&lookChanged](desktop::ColorScheme scheme) {
        imgui::applyLook(scheme);
        lookChanged = true;
    });
    colorScheme.awaitAnswer(firstLookWait);
    STARTUP_MARK("look awaited");

    {
        imgui::WindowInput input(window);
        imgui::WindowCursor cursor(window);
        imgui::FrameLoop state;
        state.frame.caretWidth = std::round(scale.layout);
        std::string primary;
        bool pasteArrived = false;
        state.frame.clipboardOffered = [&displayServer] {
            return displayServer->selectionOffered(display::Selection::clipboard);
        };
        float rasterScale = scale.font;
        imgui::AccessibleWindow accessible(*this, state.frame, input, *displayServer);
        // A screen reader hears every key first and may keep it for itself.
        input.setKeyFilter([&accessible](const InputEvent& key) { return accessible.keyTaken(key); });
        if (focused_ == nullptr && content_ != nullptr) focused_ = nextInFocusChain(*content_, nullptr, false);

        state.natural = measured ? *measured : onWholePixels(imgui::naturalSize(content_), *displayServer);
        glfwSetWindowSize(window, state.natural.width, state.natural.height);
        STARTUP_MARK("natural size laid out");
        // Only now: the first buffer is made at the size the window has when
        // the context first becomes current, and on Wayland no swap of a
        // hidden window reaches the screen to change it.
        glfwMakeContextCurrent(window);
        glfwSwapInterval(displayServer->swapInterval());
        STARTUP_MARK("context current");
        // Drawn while still hidden: on X11 the buffer takes the new size at
        // this swap, and the focused entry is editing by the last of these
        // frames, so the first frame on screen is already the right one.
        for (int frame = 1; frame < framesPerWakeUp; ++frame) {
            imgui::layOutFrame(window, *this, input, state);
            ImGui::EndFrame();
        }
        STARTUP_MARK("hidden frames laid out");
        imgui::drawFrame(window, *this, input, state);
        glfwShowWindow(window);
        STARTUP_MARK("window shown");
        state.shown = true;
        bool firstPictureShown = false;

        const auto uiQueue = application_.uiQueue();
        uiQueue->setWaker(display::wakeDisplayServer);

        int framesLeft = framesPerWakeUp;
        while (!glfwWindowShouldClose(window) && !closing()) {
            bool timedOut = false;
            if (framesLeft == 0 && !input.waiting()) {
                // The first time there is nothing to draw, the first picture is
                // up: loading the accessibility layer and its libraries, and
                // opening the input method, then delay nothing.
                if (!std::exchange(firstPictureShown, true)) {
                    STARTUP_MARK("accessibility opening");
                    accessible.start(application_);
                    STARTUP_MARK("accessibility started");
                    displayServer->firstPictureShown();
                    STARTUP_MARK("input method opened");
                }
                timedOut = displayServer->wait(imgui::sleepLimit(state));
            }
            glfwPollEvents();
            // Nothing more is drawn for a window closed, or a display gone.
            if (glfwWindowShouldClose(window)) break;
            display::GlibWait::dispatchReady();
            if (const auto contentScale = input.takeNewScale())
                followOutputScale(displayServer->scaleFor(*contentScale), scale.layout, rasterScale, font);
            // A new size, font texture or look, or a picture the display server lost.
            const bool wholeAsked = input.takeWholeAsked();
            if (wholeAsked || lookChanged) state.drawWhole = true;
            // Counted from the last input or task, not the wake-up: a click that comes
            // in during the last frame still gets the frames it needs to take effect.
            const bool inputArrived = input.takeArrived();
            if (inputArrived) state.lastInputAt = glfwGetTime();
            if (uiQueue->runPending() > 0 || inputArrived || input.waiting() || accessible.takeChanged() ||
                std::exchange(lookChanged, false) || std::exchange(pasteArrived, false))
                framesLeft = framesPerWakeUp;
            // The caret's timer or an expose changes nothing that ImGui shows late.
            else if (timedOut || wholeAsked)
                framesLeft = std::max(framesLeft, 1);
            // A wake-up that brought nothing to show draws nothing: on Wayland every
            // frame brings the compositor's answers to it, which would wake us again.
            if (framesLeft == 0) {
                accessible.update();
                continue;
            }
            // A screen reader hears of the frame's changes before it is
            // rendered, and its questions about them, which come at once, are
            // answered then: neither waits the milliseconds that rendering takes.
            imgui::drawFrame(window, *this, input, state, [&accessible] {
                accessible.update();
                display::GlibWait::dispatchReady();
            });
            STARTUP_MARK("shown frame drawn");
            cursor.follow();
            sharePrimarySelection(state.frame, *displayServer, primary);
            askForPastes(state.frame, *displayServer, input, *this, pasteArrived);
            --framesLeft;
        }

        if (const auto lost = displayServer->lostConnection()) display::endForLostDisplay(lost->c_str());
        // After this no background task can wake a window system that is gone.
        uiQueue->close();
        // Its answer would find nothing to go into.
        displayServer->dropSelectionRequest();
    }
    tearDownImGui();
    glfwDestroyWindow(window);
    // Its own objects on the display's connection go before the connection does.
    displayServer.reset();
    glfwTerminate();
    return std::nullopt;
}

}  // namespace toolkit
