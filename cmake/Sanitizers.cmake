# AddressSanitizer + UndefinedBehaviorSanitizer for every target of the build tree.
if(ZAZURO_SANITIZE)
    set(ZAZURO_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_compile_options(${ZAZURO_SANITIZER_FLAGS})
    add_link_options(${ZAZURO_SANITIZER_FLAGS})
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
