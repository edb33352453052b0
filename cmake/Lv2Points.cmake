# The LV2 description's scale points (the menus of the discrete parameters).
#
# JUCE 7.0.5's LV2 helper, run after the LV2 target links, writes dsp.ttl with each discrete
# parameter's scale points in normalised values (0 to 1), while it states the parameter's
# range, and its wrapper reads every value a host sends, in the parameter's own units. Picking
# "3" from the pitch menu would send 0.75. zazuro_lv2_points runs right after the helper (a
# target's post-build commands run in the order they were added) and gives each point the
# plain value its label names; a description it cannot read fails the build.
#
#   zazuro_scale_points   the rewrite (tools/lv2points), which the LV2 description test links too
#   zazuro_lv2_points     the command the build runs on the bundle's dsp.ttl

add_library(zazuro_scale_points STATIC tools/lv2points/ScalePoints.cpp)
target_include_directories(zazuro_scale_points PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/tools/lv2points")
target_link_libraries(zazuro_scale_points PUBLIC Zazuro72)

add_executable(zazuro_lv2_points tools/lv2points/Main.cpp)
target_link_libraries(zazuro_lv2_points PRIVATE zazuro_scale_points)

add_custom_command(TARGET Zazuro72_LV2 POST_BUILD
    COMMAND zazuro_lv2_points "$<TARGET_FILE_DIR:Zazuro72_LV2>/dsp.ttl"
    VERBATIM)
add_dependencies(Zazuro72_LV2 zazuro_lv2_points)
# The bundle is linked again, and so described again, whenever the rewrite changes.
set_property(TARGET Zazuro72_LV2 APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:zazuro_lv2_points>")
