# The plug-in: one shared-code library (Zazuro72) that the Standalone, VST3 and LV2
# wrappers link, and that the tests and benchmarks link too, so they see the code that ships.
set(ZAZURO_FORMATS Standalone VST3 LV2)
set(ZAZURO_LV2_URI "https://zazuro72.example.org/lv2/zazuro72")

juce_add_plugin(Zazuro72
    PRODUCT_NAME "Zazuro72"
    VERSION 1.2
    COMPANY_NAME "Zazuro"
    COMPANY_WEBSITE "https://zazuro72.example.org"
    COMPANY_EMAIL "dev@zazuro72.example.org"
    BUNDLE_ID "org.example.zazuro72"
    PLUGIN_MANUFACTURER_CODE Zzro
    PLUGIN_CODE Zz72
    DESCRIPTION "20-track percussion sample player"
    FORMATS ${ZAZURO_FORMATS}
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Instrument Drum
    LV2URI "${ZAZURO_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB_RECURSE ZAZURO_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/source/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/source/*.h")
target_sources(Zazuro72 PRIVATE ${ZAZURO_SOURCES})
target_include_directories(Zazuro72 PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/source")

target_compile_definitions(Zazuro72
    PUBLIC
        # Debian's JUCE would otherwise put the product name where the LV2 URI belongs.
        JucePlugin_LV2URI="${ZAZURO_LV2_URI}"
        # The pop-up menus are shown synchronously.
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_REPORT_APP_USAGE=0)

target_compile_options(Zazuro72 PUBLIC
    # JUCE's listener-list header trips GCC 12's dangling-pointer analysis on every include.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)

# The JUCE modules are compiled once, into Zazuro72. Linking them PUBLIC would hand their
# sources to every consumer (wrappers, tests, benchmarks) to compile again; consumers get
# the module headers and the module settings instead.
target_link_libraries(Zazuro72
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
        juce::juce_recommended_warning_flags
    PUBLIC
        PkgConfig::ZAZURO_CODECS
        juce::juce_recommended_config_flags)

get_target_property(ZAZURO_JUCE_MODULE_DIRS juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)
target_include_directories(Zazuro72 PUBLIC ${ZAZURO_JUCE_MODULE_DIRS})

target_link_libraries(Zazuro72 PUBLIC ZazuroImages)
