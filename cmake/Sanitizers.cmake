# AddressSanitizer + UndefinedBehaviorSanitizer for every target of the build tree.
if(ZAZURO_SANITIZE)
    set(ZAZURO_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_compile_options(${ZAZURO_SANITIZER_FLAGS})
    add_link_options(${ZAZURO_SANITIZER_FLAGS})
endif()

# ThreadSanitizer for every target of the build tree, with GCC: clang 14's runtime does not
# start here, and clang cannot link the plug-in bundles with it.
if(ZAZURO_TSAN)
    if(ZAZURO_SANITIZE OR ZAZURO_BUILD_FUZZ)
        message(FATAL_ERROR "ZAZURO_TSAN cannot be combined with ZAZURO_SANITIZE or ZAZURO_BUILD_FUZZ")
    endif()
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        message(FATAL_ERROR "ZAZURO_TSAN needs GCC")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# The fuzz build: every target instrumented for libFuzzer's coverage and AddressSanitizer;
# only the fuzz target links libFuzzer's main (cmake/Fuzz.cmake).
if(ZAZURO_BUILD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ZAZURO_BUILD_FUZZ needs clang")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address)
endif()
