// Entry point of every test binary: a private HOME, so that no real settings file is read or
// written, no display unless one is named, and JUCE's GUI and message manager initialised for
// the whole run.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <string>

int main (int argc, char** argv)
{
    // A test that starts this binary again as a second process hands it its own HOME, which
    // that process shares and leaves in place.
    const char* sharedHome = std::getenv ("ZAZURO_TEST_SHARED_HOME");
    std::string home = sharedHome != nullptr ? sharedHome : "/tmp/zazuro-test-home-XXXXXX";

    if ((sharedHome == nullptr && mkdtemp (home.data()) == nullptr) || setenv ("HOME", home.c_str(), 1) != 0)
    {
        std::perror ("cannot make a temporary HOME");
        return 2;
    }

    // With no display named, the framework would try display :0, where another test's virtual
    // display may come and go during the run and take this binary down with it. A name that
    // names no display keeps a headless run headless.
    if (const char* display = std::getenv ("DISPLAY"); display == nullptr || *display == '\0')
        setenv ("DISPLAY", ":headless", 1);

    int result = 0;
    {
        testing::InitGoogleTest (&argc, argv);
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    if (sharedHome == nullptr)
        juce::File (home).deleteRecursively();
    return result;
}
