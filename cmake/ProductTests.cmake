# Tests of the built products rather than of the shared code:
#   plugin_host_tests       loads the VST3 and LV2 bundles through JUCE's own hosting classes
#                           and compares their audio with the engine rendered in-process
#                           (zazuro_render_reference). It compiles its own JUCE modules with
#                           hosting switched on, so the shipped plug-in stays as it is. Its
#                           PluginHostWindow tests run again under Xvfb, where they drive the
#                           hosted editors (kit names typed: in a window the window manager
#                           handles).
#   lv2_description_tests   reads the built LV2 bundle's description with the system's LV2
#                           library (lilv), and checks the step that rewrites its scale points.
#   Standalone.*            starts the standalone app under Xvfb without a sound card, and
#                           drives it there as a user (zazuro_saved_state reads back what the
#                           shell saved).

add_executable(zazuro_render_reference tests/plugin/RenderReference.cpp)
target_include_directories(zazuro_render_reference PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
target_link_libraries(zazuro_render_reference PRIVATE Zazuro72)

juce_add_console_app(plugin_host_tests PRODUCT_NAME "plugin_host_tests")
target_sources(plugin_host_tests PRIVATE tests/plugin/PluginHostTest.cpp tests/support/TestMain.cpp)
target_include_directories(plugin_host_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
target_compile_definitions(plugin_host_tests PRIVATE
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    ZAZURO_RENDER_REFERENCE="$<TARGET_FILE:zazuro_render_reference>"
    ZAZURO_VST3_BINARY_FOLDER="$<TARGET_FILE_DIR:Zazuro72_VST3>"
    ZAZURO_LV2_BUNDLE="$<TARGET_FILE_DIR:Zazuro72_LV2>"
    ZAZURO_LV2_URI="${ZAZURO_LV2_URI}")
target_link_libraries(plugin_host_tests PRIVATE
    juce::juce_audio_utils
    PkgConfig::ZAZURO_CODECS
    GTest::gtest
    juce::juce_recommended_config_flags)
target_compile_options(plugin_host_tests PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)
add_dependencies(plugin_host_tests Zazuro72_VST3 Zazuro72_LV2 zazuro_render_reference)
gtest_discover_tests(plugin_host_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)
add_test(NAME PluginHostWindow.KitChangesInTheHostedEditorsReachTheHost
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/tests/editor/run_under_xvfb.sh"
            "$<TARGET_FILE:plugin_host_tests>" "--gtest_filter=PluginHostWindow.*TellsTheHost*")
set_tests_properties(PluginHostWindow.KitChangesInTheHostedEditorsReachTheHost PROPERTIES TIMEOUT 300)
add_test(NAME PluginHostWindow.KitNamesTypedInTheHostedEditorsUnderAWindowManagerAreStored
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/tests/editor/run_under_xvfb.sh"
            "$<TARGET_FILE:plugin_host_tests>" "--gtest_filter=PluginHostWindow.EachKitName*")
set_tests_properties(PluginHostWindow.KitNamesTypedInTheHostedEditorsUnderAWindowManagerAreStored PROPERTIES TIMEOUT 300)

pkg_check_modules(ZAZURO_LILV REQUIRED IMPORTED_TARGET lilv-0)
zazuro_add_gtest(lv2_description_tests
    tests/plugin/Lv2DescriptionTest.cpp
    tests/plugin/ScalePointsTest.cpp)
target_compile_definitions(lv2_description_tests PRIVATE
    ZAZURO_LV2_BUNDLE="$<TARGET_FILE_DIR:Zazuro72_LV2>"
    ZAZURO_LV2_URI="${ZAZURO_LV2_URI}")
target_link_libraries(lv2_description_tests PRIVATE zazuro_scale_points PkgConfig::ZAZURO_LILV)
add_dependencies(lv2_description_tests Zazuro72_LV2)

add_test(NAME Standalone.StartsUnderXvfbWithoutASoundCardAndKeepsRunning
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/tests/plugin/standalone_smoke.sh" "$<TARGET_FILE:Zazuro72_Standalone>")
set_tests_properties(Standalone.StartsUnderXvfbWithoutASoundCardAndKeepsRunning PROPERTIES TIMEOUT 120)

add_executable(zazuro_saved_state tests/plugin/SavedState.cpp)
target_link_libraries(zazuro_saved_state PRIVATE Zazuro72)

add_test(NAME Standalone.APadTheSampleMenuAndSaveKitReachTheSettingsAndTheSavedState
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/tests/plugin/standalone_save_kit.sh"
            "$<TARGET_FILE:Zazuro72_Standalone>" "$<TARGET_FILE:zazuro_saved_state>")
set_tests_properties(Standalone.APadTheSampleMenuAndSaveKitReachTheSettingsAndTheSavedState PROPERTIES TIMEOUT 120)
