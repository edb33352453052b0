# GoogleTest suite, discovered by CTest. Every test binary links the shipped product code and
# runs with its own temporary HOME (tests/support/TestMain.cpp).
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB ZAZURO_TEST_SUPPORT CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp")
add_library(zazuro_test_support STATIC ${ZAZURO_TEST_SUPPORT})
target_include_directories(zazuro_test_support PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/tests")
target_link_libraries(zazuro_test_support PUBLIC Zazuro72 GTest::gtest)

# zazuro_add_gtest(<target> <sources...>)
function(zazuro_add_gtest target)
    add_executable(${target} ${ARGN})
    target_link_libraries(${target} PRIVATE zazuro_test_support)
    target_compile_definitions(${target} PRIVATE
        ZAZURO_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
        ZAZURO_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)
endfunction()

zazuro_add_gtest(parameter_tests
    tests/parameters/ParameterTableTest.cpp
    tests/parameters/ConverterTest.cpp
    tests/parameters/ListenerTest.cpp
    tests/parameters/AttachmentTest.cpp
    tests/parameters/UndoHistoryTest.cpp)

zazuro_add_gtest(engine_tests
    tests/engine/ConstructionTest.cpp
    tests/engine/TablesTest.cpp
    tests/engine/TrackSoundTest.cpp
    tests/engine/RendererTest.cpp
    tests/engine/InterfaceTest.cpp
    tests/engine/CrossThreadTest.cpp)

# Replaces the C allocator (or, under a sanitizer, hooks its allocator), so it is a binary of its own.
zazuro_add_gtest(engine_allocation_tests tests/engine/AllocationTest.cpp)

zazuro_add_gtest(editor_tests
    tests/editor/EditorLayoutTest.cpp
    tests/editor/EditorLookTest.cpp
    tests/editor/EditorBehaviourTest.cpp
    tests/editor/EditorWindowTest.cpp
    tests/editor/TrackHandlerTest.cpp
    tests/editor/KitHandlerTest.cpp)
# The window test again, on a virtual display with a window manager.
add_test(NAME EditorWindow.PressesReachThePadsThroughTheWindow
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/tests/editor/run_under_xvfb.sh"
            "$<TARGET_FILE:editor_tests>" "--gtest_filter=EditorWindow.*")
set_tests_properties(EditorWindow.PressesReachThePadsThroughTheWindow PROPERTIES TIMEOUT 120)

zazuro_add_gtest(state_tests
    tests/state/StateBlockTest.cpp
    tests/state/UserKitStoreTest.cpp
    tests/state/KitFileTest.cpp
    tests/state/KitFileTurnTest.cpp
    tests/state/SampleAndNoteTest.cpp
    tests/state/XmlTextTest.cpp
    tests/fuzz/KitReader.cpp)
# The kit-file tests build compressed files with zlib of their own, and judge what the store
# writes with the fuzz stage's independent reader, which reads with pugixml.
find_package(ZLIB REQUIRED)
pkg_check_modules(ZAZURO_PUGIXML REQUIRED IMPORTED_TARGET pugixml)
target_link_libraries(state_tests PRIVATE ZLIB::ZLIB PkgConfig::ZAZURO_PUGIXML)

zazuro_add_gtest(resources_tests tests/resources/ResourcesTest.cpp ${ZAZURO_RESGEN_SOURCES})

if(ZAZURO_BUILD_PLUGIN)
    add_test(NAME Plugin.Lv2BundleHasMidiInAndStereoOut
        COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/tests/plugin/check_lv2.sh"
                "$<TARGET_FILE_DIR:Zazuro72_LV2>/.." "${ZAZURO_LV2_URI}")
endif()

if(ZAZURO_BUILD_PLUGIN)
    include(cmake/ProductTests.cmake)
endif()
