# libFuzzer target: arbitrary state blocks and settings files against the product code.
# Configured in a build of its own with clang (see test.sh), never part of the GoogleTest run.
add_executable(state_fuzzer tests/fuzz/StateFuzzer.cpp)
target_link_libraries(state_fuzzer PRIVATE Zazuro72)
target_link_options(state_fuzzer PRIVATE -fsanitize=fuzzer)
