# Client code for Wayland protocols that a target speaks beyond what its
# library brings: wayland-scanner's header and code, built into the target.
# Protocols that Debian ships come from wayland-protocols; the few that
# Debian 12 lacks are kept in cmake/protocols/.
# wayland-scanner writes C.
enable_language(C)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
pkg_get_variable(waylandProtocolsDir wayland-protocols pkgdatadir)
if(NOT waylandProtocolsDir)
    message(FATAL_ERROR "wayland-protocols not found: install Debian's wayland-protocols "
        "(scripts/install-dependencies.sh build does)")
endif()

# add_wayland_protocols(TARGET XML...): each XML a path, or a name under
# wayland-protocols ("unstable/tablet/tablet-unstable-v2.xml"). The code is a
# library of its own, TARGETProtocols, made where the target may live in
# another folder (GLFW's).
function(add_wayland_protocols target)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}Protocols)
    set(sources)
    foreach(xml IN LISTS ARGN)
        if(NOT IS_ABSOLUTE ${xml})
            set(xml ${waylandProtocolsDir}/${xml})
        endif()
        get_filename_component(name ${xml} NAME_WE)
        set(header ${folder}/${name}-client-protocol.h)
        set(code ${folder}/${name}-protocol.c)
        add_custom_command(OUTPUT ${header} ${code}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
            COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
            COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
            DEPENDS ${xml} VERBATIM)
        list(APPEND sources ${header} ${code})
    endforeach()
    # wayland-scanner's code, not held to the project's warnings.
    add_library(${target}Protocols STATIC ${sources})
    target_include_directories(${target}Protocols SYSTEM PUBLIC ${folder})
    target_link_libraries(${target}Protocols PUBLIC PkgConfig::WAYLAND)
    target_link_libraries(${target} PRIVATE ${target}Protocols)
endfunction()
