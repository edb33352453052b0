# AddressSanitizer + UndefinedBehaviorSanitizer for every target of the build tree.
if(ZAZURO_SANITIZE)
    set(ZAZURO_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_compile_options(${ZAZURO_SANITIZER_FLAGS})
    add_link_options(${ZAZURO_SANITIZER_FLAGS})
endif()
