// The push buttons: each track's sample and note buttons (the engine's, shown in the track
// panel) and the kit column's seven buttons with the engine's kit-name field.
#include "editor/PluginEditor.h"
#include "editor/WindowSystemFocus.h"
#include "engine/SettingsFile.h"

namespace
{
using Editor = NewProject2AudioProcessorEditor;

struct KitButton
{
    juce::TextButton Editor::* button;
    const char* text;
    juce::Colour textColour;
    void (Editor::* handler)();
    std::array<bool, 3> shownIn;    // in the sets normal, kit-name entry, delete acknowledgement
};

// In the order they are added. Each set shows one button at 735, 230 ("Save Kit", "Save" or
// "Delete?") and one at 735, 270 ("Delete" or "Cancel"); "Factory Kit" and "User Kit" show in
// all three, the kit-name field in the kit-name entry alone.
const KitButton kitButtons[] {
    { &Editor::saveKitButton,       "Save Kit",    juce::Colours::orange,     &Editor::saveKitClicked,       { true,  false, false } },
    { &Editor::cancelButton,        "Cancel",      juce::Colours::white,      &Editor::cancelClicked,        { false, true,  true } },
    { &Editor::saveButton,          "Save",        juce::Colours::orange,     &Editor::saveClicked,          { false, true,  false } },
    { &Editor::factoryKitButton,    "Factory Kit", juce::Colours::lightgreen, &Editor::factoryKitClicked,    { true,  true,  true } },
    { &Editor::userKitButton,       "User Kit",    juce::Colours::lightgreen, &Editor::userKitClicked,       { true,  true,  true } },
    { &Editor::deleteButton,        "Delete",      juce::Colours::red,        &Editor::deleteClicked,        { true,  false, false } },
    { &Editor::confirmDeleteButton, "Delete?",     juce::Colours::red,        &Editor::confirmDeleteClicked, { false, false, true } },
};

/** A track button shows as wheat text straight on the picture. */
void makeSeeThrough (juce::TextButton& button, juce::Colour transparent)
{
    button.setColour (juce::TextButton::buttonColourId, transparent);
    button.setColour (juce::ComboBox::outlineColourId, transparent);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::wheat);
}
} // namespace

void NewProject2AudioProcessorEditor::addSampleButtons()
{
    // Their texts are the engine's: it sets them whenever a track's sample changes.
    for (int track = 1; track <= zazuro::numTracks; ++track)
    {
        auto& button = audioProcessor.sampleButtons[(size_t) track - 1];
        makeSeeThrough (button, juce::Colours::transparentWhite);
        button.onClick = [this, track] { sampleButtonClicked (track); };
        addAndMakeVisible (button);
        button.addListener (this);
    }
}

void NewProject2AudioProcessorEditor::addNoteButtons()
{
    for (int track = 1; track <= zazuro::numTracks; ++track)
    {
        const auto i = (size_t) track - 1;
        auto& button = audioProcessor.noteButtons[i];
        makeSeeThrough (button, juce::Colours::transparentBlack);

        // The note the track has now, also one set while no editor was open; a note outside
        // the named range shows as its number.
        button.setButtonText (zazuro::noteName (audioProcessor.trackNote[i]));
        button.onClick = [this, track] { noteButtonClicked (track); };
        addAndMakeVisible (button);
        button.addListener (this);
    }
}

void NewProject2AudioProcessorEditor::addKitButtons()
{
    for (const auto& kit : kitButtons)
    {
        auto& button = this->*kit.button;
        addAndMakeVisible (button);
        button.setButtonText (kit.text);
        button.setColour (juce::TextButton::textColourOffId, kit.textColour);
        button.onClick = [this, handler = kit.handler] { (this->*handler)(); };
        button.addListener (this);
    }

    // The field is the engine's and keeps its text from one editor to the next.
    auto& nameField = audioProcessor.kitNameEditor;
    addChildComponent (nameField);
    nameField.setColour (juce::TextEditor::textColourId, juce::Colours::grey);

    // No longer a name than the kit file keeps: typing or pasting stops there.
    nameField.setInputRestrictions (zazuro::settingsLimits::maxNameLength);

    showKitButtons (KitButtonSet::normal);
}

void NewProject2AudioProcessorEditor::showKitButtons (KitButtonSet set)
{
    const auto column = (size_t) set;

    for (const auto& kit : kitButtons)
        (this->*kit.button).setVisible (kit.shownIn[column]);

    audioProcessor.kitNameEditor.setVisible (set == KitButtonSet::nameEntry);
}

//==============================================================================
KitNameFocus::KitNameFocus (juce::Component& e, juce::TextEditor& f) : editor (e), field (f)
{
    editor.addMouseListener (this, true);   // every click in the editor, the field's too
    field.addKeyListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

KitNameFocus::~KitNameFocus()
{
    // The field is the engine's and outlives the editor.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    field.removeKeyListener (this);
    editor.removeMouseListener (this);
}

void KitNameFocus::keepAfterClickOn (juce::Component& button)
{
    watch (button, false);
}

void KitNameFocus::watch (juce::Component& clicked, bool windowFocusToo)
{
    watchedClick.reset();

    if (field.isShowing())
        watchedClick = Click { clicked.getScreenBounds(), windowFocusToo, juce::Time::getMillisecondCounter() };
}

void KitNameFocus::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == &field || field.isParentOf (e.eventComponent))
        watch (field, true);
    else
        watchedClick.reset();   // a button's handler may start a watch of its own
}

bool KitNameFocus::keyPressed (const juce::KeyPress&, juce::Component*)
{
    watchedClick.reset();
    return false;   // the field takes the key as always
}

void KitNameFocus::focusMovedTo (juce::Component* focused)
{
    // The framework reports after the change, once for any number of changes in a row: the
    // field may have the focus again by now.
    if (! watchedClick.has_value() || focused == &field)
        return;

    // The window keeps what the window system gives it, except what a click into the field
    // lost to the windows around it: while the window is without the focus, the watch waits
    // for it to come back, and for the component the framework then hands the focus back to.
    auto* peer = field.getPeer();
    const bool windowHasFocus = peer != nullptr && peer->isFocused();

    if (! windowHasFocus && (peer == nullptr || ! clickLostWindowFocus (*watchedClick, *peer)))
        return;

    // With the pointer elsewhere the change is the user's own (a click on another window), and
    // a hidden field has nothing to take: the watch ends.
    if (! field.isShowing() || peer == nullptr || ! watchedClick->screenArea.contains (juce::Desktop::getMousePosition()))
    {
        watchedClick.reset();
        return;
    }

    // One click may lose the focus and get it back more than once (the window manager's
    // focus, then the framework's): the watch goes on until a key reaches the field, but the
    // window-system focus is taken back once at most.
    watchedClick->windowFocusToo = false;
    field.grabKeyboardFocus();   // takes back the window's focus too, if it lost it
}

bool KitNameFocus::clickLostWindowFocus (const Click& click, juce::ComponentPeer& peer) const
{
    return click.windowFocusToo
        && juce::Time::getMillisecondCounter() - click.timeMs <= clickMomentMs
        && windowSystemFocusIsAround (peer);
}
