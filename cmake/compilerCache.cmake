# Build folders with the same flags (build-run/ and build/, and the copies the
# test stages make) compile the same objects, GLFW and ImGui above all: where
# ccache is installed they share them. Paths inside the source tree are hashed
# relative to it, so a copy of the tree elsewhere finds the same objects.
option(DIGITSHIFTER_COMPILER_CACHE "Share compiled objects between build folders through ccache, where installed" ON)
find_program(DIGITSHIFTER_CCACHE ccache)
if(DIGITSHIFTER_COMPILER_CACHE AND DIGITSHIFTER_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
        ${DIGITSHIFTER_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
