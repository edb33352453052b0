# Google Benchmark binaries: built with the rest, run by hand, never part of the test run.
find_package(benchmark QUIET)
