# Builds every target with a sanitizer, for the test stages: "address" is
# AddressSanitizer with LeakSanitizer and UndefinedBehaviorSanitizer, "thread"
# is ThreadSanitizer. Any report stops the program, so a test cannot pass over one.
set(DIGITSHIFTER_SANITIZER none CACHE STRING "Sanitizer for every target: none, address or thread")
set_property(CACHE DIGITSHIFTER_SANITIZER PROPERTY STRINGS none address thread)

if(DIGITSHIFTER_SANITIZER STREQUAL "address")
    set(digitshifterSanitizerFlags -fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(DIGITSHIFTER_SANITIZER STREQUAL "thread")
    set(digitshifterSanitizerFlags -fsanitize=thread)
elseif(NOT DIGITSHIFTER_SANITIZER STREQUAL "none")
    message(FATAL_ERROR "DIGITSHIFTER_SANITIZER must be none, address or thread, not '${DIGITSHIFTER_SANITIZER}'")
endif()

if(digitshifterSanitizerFlags)
    # Whole stacks in reports, also through inlined and optimised frames.
    add_compile_options(${digitshifterSanitizerFlags} -fno-omit-frame-pointer -g)
    add_link_options(${digitshifterSanitizerFlags})
endif()
