// The click handlers of the pads, the track buttons and the kit buttons. The constructor
// installs them (DrumPads.cpp, KitButtons.cpp); each runs on the message thread after the
// button's listeners. They drive the engine's track and kit operations, which they do not
// call yet: for now a click changes nothing.
#include "editor/PluginEditor.h"

void NewProject2AudioProcessorEditor::padClicked (int) {}
void NewProject2AudioProcessorEditor::sampleButtonClicked (int) {}
void NewProject2AudioProcessorEditor::noteButtonClicked (int) {}

void NewProject2AudioProcessorEditor::saveKitClicked() {}
void NewProject2AudioProcessorEditor::cancelClicked() {}
void NewProject2AudioProcessorEditor::saveClicked() {}
void NewProject2AudioProcessorEditor::factoryKitClicked() {}
void NewProject2AudioProcessorEditor::userKitClicked() {}
void NewProject2AudioProcessorEditor::deleteClicked() {}
void NewProject2AudioProcessorEditor::confirmDeleteClicked() {}
