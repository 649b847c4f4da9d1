# GLFW 3.4 and Dear ImGui 1.90.1, built from source as static libraries: the
# sources are fetched once into external/ (scripts/fetch-libraries.sh) and
# shared by every build folder. GLFW is always our own build, since it carries
# our patches (cmake/patches/); ImGui is too, since the program compiles it
# with 32-bit draw indices, which a shared system library cannot change.
set(DIGITSHIFTER_EXTERNAL ${PROJECT_SOURCE_DIR}/external)
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-libraries.sh RESULT_VARIABLE fetchFailed)
if(fetchFailed)
    message(FATAL_ERROR "Could not fetch the sources of GLFW and Dear ImGui (scripts/fetch-libraries.sh)")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/scripts/fetch-libraries.sh ${DIGITSHIFTER_EXTERNAL}/stamp)

# X11 and Wayland in one library; it loads each window system's libraries with dlopen.
set(BUILD_SHARED_LIBS OFF)
set(GLFW_BUILD_X11 ON CACHE BOOL "" FORCE)
set(GLFW_BUILD_WAYLAND ON CACHE BOOL "" FORCE)
set(GLFW_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
set(GLFW_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(GLFW_BUILD_DOCS OFF CACHE BOOL "" FORCE)
set(GLFW_INSTALL OFF CACHE BOOL "" FORCE)
add_subdirectory(${DIGITSHIFTER_EXTERNAL}/glfw ${CMAKE_BINARY_DIR}/external/glfw EXCLUDE_FROM_ALL SYSTEM)

set(imguiSource ${DIGITSHIFTER_EXTERNAL}/imgui)
add_library(imgui STATIC
    ${imguiSource}/imgui.cpp ${imguiSource}/imgui_draw.cpp ${imguiSource}/imgui_tables.cpp
    ${imguiSource}/imgui_widgets.cpp ${imguiSource}/misc/cpp/imgui_stdlib.cpp
    ${imguiSource}/backends/imgui_impl_glfw.cpp ${imguiSource}/backends/imgui_impl_opengl2.cpp)
target_include_directories(imgui SYSTEM PUBLIC ${imguiSource} ${imguiSource}/misc/cpp)
# A text of more than 65,536 vertices (some 16,000 characters) needs 32-bit indices.
# Without the obsolete names: the program is written against this version's own.
target_compile_definitions(imgui PUBLIC "ImDrawIdx=unsigned int" IMGUI_DISABLE_OBSOLETE_FUNCTIONS
    IMGUI_DISABLE_OBSOLETE_KEYIO)
target_link_libraries(imgui PUBLIC glfw OpenGL::GL)

# The cursor shapes the compositor draws itself (cmake/patches/glfw-cursor-shape.patch),
# with the tablet protocol that cursor-shape-v1 names.
include(${CMAKE_CURRENT_LIST_DIR}/waylandProtocols.cmake)
add_wayland_protocols(glfw ${PROJECT_SOURCE_DIR}/cmake/protocols/cursor-shape-v1.xml
    unstable/tablet/tablet-unstable-v2.xml)
