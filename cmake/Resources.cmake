# The product's own recordings and kit picture.
#
#   zazuro_resgen           the generator (tools/resgen) that writes them
#   regenerate_resources    rewrites resources/ from the generator (run it by hand, then commit)
#   resources_review_sheet  writes <build>/resources-review.png: the picture with the pads drawn
#                           over it and a spectrogram of each recording, for a person to look at
#   ZazuroImages            the committed files embedded as the namespace Images
#
# The generator's core is also compiled into the resources test, which checks that the
# committed files are exactly what the generator writes today.

get_filename_component(ZAZURO_ROOT_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(ZAZURO_RESOURCES_DIR "${ZAZURO_ROOT_DIR}/resources")
set(ZAZURO_RESGEN_DIR "${ZAZURO_ROOT_DIR}/tools/resgen")

set(ZAZURO_RESOURCE_FILES
    surdo1.wav bdrum.wav tamborim.wav pandeiro1.wav pandeiro2.wav shaker.wav
    cuica1.wav cuica2.wav crash.wav hh.wav agogo1.wav agogo2.wav batback6.png)
list(TRANSFORM ZAZURO_RESOURCE_FILES PREPEND "${ZAZURO_RESOURCES_DIR}/")

juce_add_binary_data(ZazuroImages
    NAMESPACE Images
    HEADER_NAME BinaryData.h
    SOURCES ${ZAZURO_RESOURCE_FILES})
set_target_properties(ZazuroImages PROPERTIES POSITION_INDEPENDENT_CODE ON)

# JUCE re-embeds only when the list of files changes; make a changed file re-embed too.
add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_ZazuroImages/JuceLibraryCode/BinaryData1.cpp"
    APPEND DEPENDS ${ZAZURO_RESOURCE_FILES})

# Everything but the command line and the review sheet: what the test compiles too.
set(ZAZURO_RESGEN_SOURCES
    "${ZAZURO_RESGEN_DIR}/Dsp.cpp"
    "${ZAZURO_RESGEN_DIR}/Instruments.cpp"
    "${ZAZURO_RESGEN_DIR}/Recordings.cpp"
    "${ZAZURO_RESGEN_DIR}/Geometry.cpp"
    "${ZAZURO_RESGEN_DIR}/Painting.cpp"
    "${ZAZURO_RESGEN_DIR}/Kit.cpp"
    "${ZAZURO_RESGEN_DIR}/Scene.cpp"
    "${ZAZURO_RESGEN_DIR}/Generator.cpp")

juce_add_console_app(zazuro_resgen PRODUCT_NAME "zazuro_resgen" VERSION 1.0)
target_sources(zazuro_resgen PRIVATE
    ${ZAZURO_RESGEN_SOURCES}
    "${ZAZURO_RESGEN_DIR}/ReviewSheet.cpp"
    "${ZAZURO_RESGEN_DIR}/Main.cpp")
target_compile_definitions(zazuro_resgen PRIVATE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0)
target_link_libraries(zazuro_resgen PRIVATE
    juce::juce_graphics
    juce::juce_audio_formats
    juce::juce_dsp
    PkgConfig::ZAZURO_CODECS
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)

add_custom_target(regenerate_resources
    COMMAND zazuro_resgen --out "${ZAZURO_RESOURCES_DIR}" --review "${CMAKE_BINARY_DIR}/resources-review.png"
    COMMENT "Rewriting resources/ with zazuro_resgen"
    VERBATIM)

add_custom_target(resources_review_sheet
    COMMAND zazuro_resgen --review "${CMAKE_BINARY_DIR}/resources-review.png"
    COMMENT "Writing ${CMAKE_BINARY_DIR}/resources-review.png"
    VERBATIM)
