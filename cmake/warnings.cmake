# Every target of ours compiles with the same warnings, as errors in CI so they stay at zero.
option(DIGITSHIFTER_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

function(digitshifter_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
    if(DIGITSHIFTER_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
