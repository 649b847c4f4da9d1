# Installs digitshifter like a desktop program and packages it as a Debian package
# (cpack -G DEB). Only the finished program is installed: no libraries, no headers.
include(GNUInstallDirs)

option(DIGITSHIFTER_PACKAGE_HARDENING
       "Build the program with Debian's hardening flags (fortify, stack protector, PIE, full RELRO)" ON)
# The project has no domain of its own; example.org is reserved, so this id claims nobody
# else's. Change it (and keep it from then on) once the project has a home.
set(DIGITSHIFTER_APPSTREAM_ID "org.example.digitshifter" CACHE STRING "AppStream component id")
# AppStream takes screenshots only as web addresses; docs/screenshot.png has none yet.
set(DIGITSHIFTER_SCREENSHOT_URL "" CACHE STRING
    "Public https address of docs/screenshot.png for the AppStream metadata; empty lists none")

# AppStream 1.0 wants a home page; the project has published none yet, and an
# address that does not serve it would be a false one.
set(DIGITSHIFTER_HOMEPAGE_URL "" CACHE STRING
    "Public https address of the project's home page (its published repository, say); empty lists none")

if(NOT TARGET digitshifter)
    return()
endif()

set(packagingDir "${CMAKE_CURRENT_LIST_DIR}/../packaging")
set(packagingBinaryDir "${CMAKE_CURRENT_BINARY_DIR}/packaging")

if(DIGITSHIFTER_PACKAGE_HARDENING AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES CXX)
    set_property(TARGET digitshifter PROPERTY POSITION_INDEPENDENT_CODE ON)
    foreach(target IN ITEMS digitshifter digitshifterAccessibility toolkitAccessibilityObjects)
        target_compile_options(${target} PRIVATE
            -fstack-protector-strong -Wformat -Werror=format-security
            # glibc warns that fortify needs optimisation, which -Werror turns into a failure.
            "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    endforeach()
    target_link_options(digitshifter PRIVATE "LINKER:-z,relro" "LINKER:-z,now")
    target_link_options(digitshifterAccessibility PRIVATE "LINKER:-z,relro" "LINKER:-z,now")
endif()

# Debian wants 0755 directories whatever the umask of whoever installs or packages.
set(directoryPermissions
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(NOT DEFINED CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS)
    set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${directoryPermissions})
endif()

# Manual pages and the changelog are installed compressed, without name or time stamp so
# that the package is reproducible.
find_program(DIGITSHIFTER_GZIP gzip REQUIRED)
configure_file("${packagingDir}/digitshifter.1.in" "${packagingBinaryDir}/digitshifter.1" @ONLY)
add_custom_command(
    OUTPUT "${packagingBinaryDir}/digitshifter.1.gz"
    COMMAND "${DIGITSHIFTER_GZIP}" -9nkf digitshifter.1
    DEPENDS "${packagingBinaryDir}/digitshifter.1"
    WORKING_DIRECTORY "${packagingBinaryDir}"
    COMMENT "Compressing the manual page"
    VERBATIM)
add_custom_command(
    OUTPUT "${packagingBinaryDir}/changelog.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${packagingDir}/changelog" changelog
    COMMAND "${DIGITSHIFTER_GZIP}" -9nf changelog
    DEPENDS "${packagingDir}/changelog"
    WORKING_DIRECTORY "${packagingBinaryDir}"
    COMMENT "Compressing the changelog"
    VERBATIM)
add_custom_target(digitshifterDocs ALL
    DEPENDS "${packagingBinaryDir}/digitshifter.1.gz" "${packagingBinaryDir}/changelog.gz")

if(DIGITSHIFTER_SCREENSHOT_URL)
    set(DIGITSHIFTER_METAINFO_SCREENSHOTS "  <screenshots>
    <screenshot type=\"default\">
      <caption>The window after a search for N = 4</caption>
      <image>${DIGITSHIFTER_SCREENSHOT_URL}</image>
    </screenshot>
  </screenshots>")
else()
    set(DIGITSHIFTER_METAINFO_SCREENSHOTS "  <!-- No screenshot: docs/screenshot.png has no public web address yet. -->")
endif()
if(DIGITSHIFTER_HOMEPAGE_URL)
    set(DIGITSHIFTER_METAINFO_HOMEPAGE "  <url type=\"homepage\">${DIGITSHIFTER_HOMEPAGE_URL}</url>")
else()
    set(DIGITSHIFTER_METAINFO_HOMEPAGE "  <!-- No home page: the project has published none yet. -->")
endif()
set(metainfoFile "${packagingBinaryDir}/${DIGITSHIFTER_APPSTREAM_ID}.metainfo.xml")
configure_file("${packagingDir}/metainfo.xml.in" "${metainfoFile}" @ONLY)
set(desktopFile "${packagingBinaryDir}/digitshifter.desktop")
configure_file("${packagingDir}/digitshifter.desktop.in" "${desktopFile}" @ONLY)

# The icon is one SVG; the PNG sizes are for menus and docks that do not scale SVGs. The
# icon theme looks it up by the name in the desktop entry, which is the AppStream id.
find_program(DIGITSHIFTER_RSVG_CONVERT rsvg-convert)
if(NOT DIGITSHIFTER_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert was not found; it renders the program's icon to PNG. "
        "Install Debian's librsvg2-bin (scripts/install-dependencies.sh build does) "
        "or point DIGITSHIFTER_RSVG_CONVERT at it.")
endif()
set(iconSource "${packagingDir}/icon.svg")
set(iconPngs "")
foreach(size IN ITEMS 16 24 32 48 64 128 256)
    set(iconDir "${packagingBinaryDir}/icons/${size}x${size}")
    set(iconPng "${iconDir}/${DIGITSHIFTER_APPSTREAM_ID}.png")
    add_custom_command(
        OUTPUT "${iconPng}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${iconDir}"
        COMMAND "${DIGITSHIFTER_RSVG_CONVERT}" --width ${size} --height ${size} --format png
                --output "${iconPng}" "${iconSource}"
        DEPENDS "${iconSource}"
        COMMENT "Rendering the ${size} px icon"
        VERBATIM)
    list(APPEND iconPngs "${iconPng}")
    install(FILES "${iconPng}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
add_custom_target(digitshifterIcons ALL DEPENDS ${iconPngs})
install(FILES "${iconSource}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${DIGITSHIFTER_APPSTREAM_ID}.svg")

install(TARGETS digitshifter RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# The program finds it from its own folder (source/toolkit/atk/CMakeLists.txt);
# not executable, as Debian wants of shared objects.
set(moduleFolder "${DIGITSHIFTER_MODULE_INSTALL_FOLDER}")
install(TARGETS digitshifterAccessibility LIBRARY DESTINATION "${moduleFolder}"
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# A stripped install (--strip, CPACK_STRIP_FILES) also drops the compilers' version
# notes, as Debian's own packages do.
if(CMAKE_OBJCOPY)
    foreach(installed IN ITEMS "${CMAKE_INSTALL_BINDIR}/digitshifter"
                               "${moduleFolder}/$<TARGET_FILE_NAME:digitshifterAccessibility>")
        install(CODE "
            if(CMAKE_INSTALL_DO_STRIP)
                execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${installed}\"
                    COMMAND_ERROR_IS_FATAL ANY)
            endif()")
    endforeach()
endif()
install(FILES "${desktopFile}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${metainfoFile}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${packagingBinaryDir}/digitshifter.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${packagingDir}/copyright" "${packagingBinaryDir}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")

set(CPACK_PACKAGE_NAME digitshifter)
set(CPACK_PACKAGE_VENDOR "The digitshifter developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculator for the smallest N-parasitic number at or above a start value")
set(CPACK_PACKAGE_DESCRIPTION
    "digitshifter finds the smallest N-parasitic number at or above a start value
X: the smallest x for which N times x, written in decimal, is x with its last
digit moved to the front (for N = 4 that is 102564, as 4 x 102564 = 410256).

X and N are typed into a small window; the search runs in the background, so
the window keeps answering while it goes on.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${directoryPermissions})
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

# A native package: the version has no Debian revision, so the changelog is changelog.gz.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The digitshifter developers <digitshifter@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The AT-SPI bus that screen readers talk to the window through; the program
# runs without it, silently, for people who use none.
# libdecor's plugin draws the title bar where a Wayland compositor draws none
# (GNOME): the GTK one, as GTK programs have it, where the release has it
# (Debian 13), and apt takes the cairo one where it has not (Debian 12).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "at-spi2-core, libdecor-0-plugin-1-gtk | libdecor-0-plugin-1-cairo")
# GLFW is linked in and loads each window system's libraries at run time, where
# dpkg-shlibdeps cannot see them; the context is made through EGL first. (The
# loop links libwayland-client itself, so dpkg-shlibdeps lists that one.)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxcursor1, libxrandr2, libxi6, libxinerama1, libxext6, \
libxrender1, libwayland-cursor0, libwayland-egl1, libxkbcommon0, libdecor-0-0, libegl1")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
