# libFuzzer targets, configured in a build of their own with clang (see scripts/fuzz.sh), never
# part of the GoogleTest run:
#   state_fuzzer  - state blocks and settings files through the engine; the kits a settings
#                   file held are judged by an independent reader (pugixml, zlib)
#   reader_fuzzer - the framework's own readers on whatever the product's checks let through
find_package(ZLIB REQUIRED)
pkg_check_modules(ZAZURO_PUGIXML REQUIRED IMPORTED_TARGET pugixml)

add_executable(state_fuzzer tests/fuzz/StateFuzzer.cpp tests/fuzz/KitReader.cpp)
target_link_libraries(state_fuzzer PRIVATE Zazuro72 PkgConfig::ZAZURO_PUGIXML ZLIB::ZLIB)

add_executable(reader_fuzzer tests/fuzz/ReaderFuzzer.cpp)
target_link_libraries(reader_fuzzer PRIVATE Zazuro72)

foreach(target state_fuzzer reader_fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
endforeach()
