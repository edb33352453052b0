# Google Benchmark binaries: built with the rest, run by hand, never part of the test run.
#   ./build/zazuro_bench     full load, idle block, lazy rebuild of the crash, construction,
#                            the XML check on 256 KB and 1 MB texts (--benchmark_filter=Xml),
#                            kit files read from the disk (--benchmark_filter=KitFile)
#   ./build/zazuro_automation_soak [seconds]
#                            every parameter automated every block in real time; resident
#                            memory and undo history at the start and the end
find_package(benchmark QUIET)

if(benchmark_FOUND)
    add_executable(zazuro_bench bench/EngineBench.cpp bench/XmlCheckBench.cpp)
    # The kit files made to cost a reader most are shared with the tests, and made with zlib.
    find_package(ZLIB REQUIRED)
    target_include_directories(zazuro_bench PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
    target_link_libraries(zazuro_bench PRIVATE Zazuro72 benchmark::benchmark ZLIB::ZLIB)
else()
    message(STATUS "Google Benchmark not found: no benchmarks")
endif()

add_executable(zazuro_automation_soak bench/AutomationSoak.cpp)
target_link_libraries(zazuro_automation_soak PRIVATE Zazuro72)
