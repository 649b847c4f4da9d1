# Builds every target with a sanitizer, for the test stages: "address" is
# AddressSanitizer with LeakSanitizer and UndefinedBehaviorSanitizer, "thread"
# is ThreadSanitizer, "fuzzer" is "address" plus libFuzzer's coverage for the
# fuzz targets (clang only). Any report stops the program, so a test cannot pass over one.
set(DIGITSHIFTER_SANITIZER none CACHE STRING "Sanitizer for every target: none, address, thread or fuzzer")
set_property(CACHE DIGITSHIFTER_SANITIZER PROPERTY STRINGS none address thread fuzzer)

if(DIGITSHIFTER_SANITIZER STREQUAL "address")
    set(digitshifterSanitizerFlags -fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(DIGITSHIFTER_SANITIZER STREQUAL "thread")
    set(digitshifterSanitizerFlags -fsanitize=thread)
elseif(DIGITSHIFTER_SANITIZER STREQUAL "fuzzer")
    # Coverage for every library; only the fuzz targets link libFuzzer's main.
    set(digitshifterSanitizerFlags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
elseif(NOT DIGITSHIFTER_SANITIZER STREQUAL "none")
    message(FATAL_ERROR "DIGITSHIFTER_SANITIZER must be none, address, thread or fuzzer, not '${DIGITSHIFTER_SANITIZER}'")
endif()

if(digitshifterSanitizerFlags)
    # Whole stacks in reports, also through inlined and optimised frames.
    add_compile_options(${digitshifterSanitizerFlags} -fno-omit-frame-pointer -g)
    add_link_options(${digitshifterSanitizerFlags})
endif()
