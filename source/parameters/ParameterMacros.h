#pragma once

/* Generators for the names that exist once per track: the static identifier, name and label
   texts of every parameter (pit7_Id ...) and the 221 arguments of attachControls. Each
   expands a macro X once per track or once per family. */

#define ZAZURO_FOR_TRACKS(X, ...) \
    X (1, __VA_ARGS__) X (2, __VA_ARGS__) X (3, __VA_ARGS__) X (4, __VA_ARGS__) X (5, __VA_ARGS__) \
    X (6, __VA_ARGS__) X (7, __VA_ARGS__) X (8, __VA_ARGS__) X (9, __VA_ARGS__) X (10, __VA_ARGS__) \
    X (11, __VA_ARGS__) X (12, __VA_ARGS__) X (13, __VA_ARGS__) X (14, __VA_ARGS__) X (15, __VA_ARGS__) \
    X (16, __VA_ARGS__) X (17, __VA_ARGS__) X (18, __VA_ARGS__) X (19, __VA_ARGS__) X (20, __VA_ARGS__)

/* The per-track families in creation order, with the kind of editor control bound to each
   and the editor's array of those controls. */
#define ZAZURO_FOR_TRACK_FAMILIES(X) \
    X (pit, Slider, pitSliders) \
    X (pann, Slider, pannSliders) \
    X (high, Slider, highSliders) \
    X (notch, Slider, notchSliders) \
    X (rev, Slider, revSliders) \
    X (eff, TextButton, effButtons) \
    X (isHi, TextButton, isHiButtons) \
    X (isNo, TextButton, isNoButtons) \
    X (isRev, TextButton, isRevButtons) \
    X (vol, Slider, volSliders) \
    X (ismu, TextButton, ismuButtons)

/* attachControls' parameter list after the level slider: ", juce::Slider& pit1Control" ... */
#define ZAZURO_CONTROL_PARAMETER(n, stem, Type) , juce::Type& stem##n##Control
#define ZAZURO_FAMILY_CONTROL_PARAMETERS(stem, Type, array) ZAZURO_FOR_TRACKS (ZAZURO_CONTROL_PARAMETER, stem, Type)
#define ZAZURO_TRACK_CONTROL_PARAMETERS ZAZURO_FOR_TRACK_FAMILIES (ZAZURO_FAMILY_CONTROL_PARAMETERS)

/* The addresses of those controls, to collect them in a table: ", &pit1Control" ... */
#define ZAZURO_CONTROL_ADDRESS(n, stem, Type) , &stem##n##Control
#define ZAZURO_FAMILY_CONTROL_ADDRESSES(stem, Type, array) ZAZURO_FOR_TRACKS (ZAZURO_CONTROL_ADDRESS, stem, Type)
#define ZAZURO_TRACK_CONTROL_ADDRESSES ZAZURO_FOR_TRACK_FAMILIES (ZAZURO_FAMILY_CONTROL_ADDRESSES)

/* The editor's call: ", pitSliders[0]" ... in the same order. */
#define ZAZURO_CONTROL_ELEMENT(n, array) , array[n - 1]
#define ZAZURO_FAMILY_CONTROL_ELEMENTS(stem, Type, array) ZAZURO_FOR_TRACKS (ZAZURO_CONTROL_ELEMENT, array)
#define ZAZURO_EDITOR_TRACK_CONTROLS ZAZURO_FOR_TRACK_FAMILIES (ZAZURO_FAMILY_CONTROL_ELEMENTS)

/* The static texts of one parameter: pit7_Id, pit7_Name, pit7_Label. */
#define ZAZURO_DECLARE_TEXTS(n, stem) static const juce::String stem##n##_Id, stem##n##_Name, stem##n##_Label;
#define ZAZURO_DECLARE_FAMILY_TEXTS(stem, Type, array) ZAZURO_FOR_TRACKS (ZAZURO_DECLARE_TEXTS, stem)
