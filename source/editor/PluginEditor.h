#pragma once

#include "engine/MultiOutSynth.h"

#include <map>
#include <optional>

/** Gives the keyboard focus back to the kit-name field when a click has given it the focus
    (a click into the field, or on "Save Kit") and the window the editor lies in takes it away
    again (KitButtons.cpp).

    A host's window under a window manager is given the window-system focus on each click in
    the plug-in's view. The framework takes it back for its view on the press, and on getting it
    back hands the keyboard focus to the component that held it when the window lost it, over
    the field the click just chose; or, if the window manager moves the focus after the
    framework handled the press, the host's window keeps it. Either way the keys typed next
    would miss the field. After such a click, while the field shows and the pointer is still on
    what was clicked, a change that leaves the field without the focus is undone. The
    window-system focus is taken back only after a click into the field itself, once, and only
    from the click's own loss: within a moment of the click, and from the top-level window the
    editor lies in (the host's window that holds the view, or the frame of the app's window).
    Another program's window, a new dialog or another plug-in's window keeps the focus the user
    or the window manager gave it, wherever the pointer rests. A key typed into the field,
    another click in the editor, or the pointer moved away ends the watch: the focus is where
    the user wants it. */
class KitNameFocus : private juce::MouseListener,
                     private juce::KeyListener,
                     private juce::FocusChangeListener
{
public:
    KitNameFocus (juce::Component& editor, juce::TextEditor& field);
    ~KitNameFocus() override;

    /** The click on this button has just given the field the focus. */
    void keepAfterClickOn (juce::Component& button);

    /** The keyboard focus has moved to this component (or to none). Told by the framework after
        the change, and by the editor at once when the window hands the focus back to it, so that
        keys already waiting behind that hand-back reach the field. */
    void focusMovedTo (juce::Component* focused);

private:
    void watch (juce::Component& clicked, bool windowFocusToo);
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void globalFocusChanged (juce::Component* focused) override { focusMovedTo (focused); }

    juce::Component& editor;
    juce::TextEditor& field;

    /** How long after a click into the field the window-system focus it lost may be taken
        back: the window manager and the host move it in the moment around the click, a user
        going to another window takes longer. */
    static constexpr juce::uint32 clickMomentMs = 500;

    struct Click
    {
        juce::Rectangle<int> screenArea;   // of what was clicked
        bool windowFocusToo;
        juce::uint32 timeMs;               // Time::getMillisecondCounter() at the click
    };

    /** Whether the window-system focus, now elsewhere, is the one this click lost. */
    bool clickLostWindowFocus (const Click&, juce::ComponentPeer&) const;

    std::optional<Click> watchedClick;

    JUCE_DECLARE_NON_COPYABLE (KitNameFocus)
};

/** The plug-in window: 850 by 638 pixels of a drawn percussion set.

    Owns the 121 sliders, 100 switches, 16 labels and 7 kit buttons of its own, and shows the
    engine's pads, name labels, sample and note buttons, kit-name field, labels and keyboard,
    all as its direct children at fixed places. Every slider and switch is bound twice: to its
    parameter through an attachment, and to its value field through this editor's listener
    callbacks. Of the 20 tracks' panels (13 controls each, stacked on one place) only the
    selected track's is visible.

    The code is split by area: this file and PluginEditor.cpp hold the lifecycle, then
    EditorLayout (every rectangle), EditorLabels, DrumPads, TrackPanel (sliders, switches and
    which panel shows), KitButtons (sample, note and kit buttons, the kit column's sets),
    ClickHandlers (pads, sample and note buttons) and KitHandlers (the kit column).

    Message thread only. The framework destroys it before its engine; the engine's components
    outlive it, and each new editor takes them over and styles them again.
*/
class NewProject2AudioProcessorEditor : public juce::AudioProcessorEditor,
                                        private juce::Button::Listener,
                                        private juce::Slider::Listener
{
public:
    explicit NewProject2AudioProcessorEditor (MultiOutSynth&);
    ~NewProject2AudioProcessorEditor() override;

    static constexpr int editorWidth = 850, editorHeight = 638;

    /** The picture's top-left 850 by 638 pixels; the controls paint themselves. */
    void paint (juce::Graphics&) override;

    /** Tells the kit-name field's focus keeper (KitNameFocus) at once. */
    void focusGained (FocusChangeType) override { kitNameFocus.focusMovedTo (this); }

    /** Gives every component its fixed rectangle. Changes no visibility and keeps the pads'
        sizes (they are fitted to their shapes once, by the constructor). */
    void resized() override;

    //==============================================================================
    // Track panel (TrackPanel.cpp)
    static constexpr int panelSize = 13;

    /** The 13 components of a track's panel (track 1 to 20), in the order showTrackPanel
        shows them: volume, pitch, pan, note button, sample button, reverb amount, reverb
        switch, effects switch, high-pass, low-pass, low-pass switch, high-pass switch, mute. */
    std::array<juce::Component*, panelSize> panelOf (int track);

    /** Hides the panels of all 20 tracks; nothing else. */
    void setInvi();

    /** Shows one track's panel (track 1 to 20), giving its sample button the track's sample
        name first. Hides nothing: call setInvi() before. */
    void showTrackPanel (int track);

    //==============================================================================
    // Click handlers, installed by the constructor on the engine's pads, sample and note
    // buttons (track 1 to 20; ClickHandlers.cpp) and on the seven kit buttons (KitHandlers.cpp).
    void padClicked (int track);
    void sampleButtonClicked (int track);
    void noteButtonClicked (int track);
    void saveKitClicked();
    void cancelClicked();
    void saveClicked();
    void factoryKitClicked();
    void userKitClicked();
    void deleteClicked();
    void confirmDeleteClicked();

    /** The three things the kit column can show: "Save Kit" and "Delete" (normal); "Save" and
        "Cancel" with the kit-name field (nameEntry); "Delete?" and "Cancel" after a delete
        (deleteAcknowledgement). "Factory Kit" and "User Kit" show in all three. */
    enum class KitButtonSet { normal, nameEntry, deleteAcknowledgement };

    /** Shows the kit buttons and the kit-name field of one set and hides the others
        (KitButtons.cpp). */
    void showKitButtons (KitButtonSet);

    //==============================================================================
    template <typename Control>
    using TrackControls = std::array<Control, zazuro::numTracks>;

    MultiOutSynth& audioProcessor;
    PluginParameters* const params;
    juce::Image background;

    /** Declared before the editor's own components, so that it outlives them: a focused one
        destroyed hands the keyboard focus to the editor, which tells this. */
    KitNameFocus kitNameFocus { *this, audioProcessor.kitNameEditor };

    juce::Label panLabel, keyLabel, nameCaptionLabel, volLabel, muteLabel, masterLabel, drumKitsLabel,
                pitchLabel, hpfLabel, lpfLabel, revLabel, trackNameCaptionLabel, drumKitCaptionLabel,
                fxLabel, trackNumberLabel, instrumentLabel;

    juce::Slider levelSlider;
    TrackControls<juce::Slider> pitSliders, pannSliders, highSliders, notchSliders, revSliders, volSliders;
    TrackControls<juce::TextButton> ismuButtons, effButtons, isNoButtons, isHiButtons, isRevButtons;

    juce::TextButton saveKitButton, factoryKitButton, userKitButton, deleteButton, cancelButton,
                     saveButton, confirmDeleteButton;

    /** Calls fn (parameterIndex, control) for the 221 bound controls in creation order. */
    template <typename Fn>
    void forEachControl (Fn&& fn)
    {
        int index = 0;
        fn (index++, levelSlider);
       #define ZAZURO_VISIT_FAMILY(stem, Type, array) for (auto& control : array) fn (index++, control);
        ZAZURO_FOR_TRACK_FAMILIES (ZAZURO_VISIT_FAMILY)
       #undef ZAZURO_VISIT_FAMILY
    }

private:
    // Construction steps, in the order the constructor runs them (each adds its components on
    // top of those added before): labels, pads, sliders, sample buttons, switches, note buttons,
    // kit buttons.
    void addLabels();                 // EditorLabels.cpp
    void addDrumPads();               // DrumPads.cpp
    void addSliders();                // TrackPanel.cpp
    void addSampleButtons();          // KitButtons.cpp
    void addSwitches();               // TrackPanel.cpp
    void addNoteButtons();            // KitButtons.cpp
    void addKitButtons();             // KitButtons.cpp

    /** The engine's selected track, limited to 1 to 20: the track whose panel opens. */
    int selectedTrack() const;

    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    /** Which parameter each bound control belongs to. */
    std::map<const juce::Component*, int> parameterIndexOfControl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewProject2AudioProcessorEditor)
};
