// Entry point of every test binary: a private HOME, so that no real settings file is read or
// written, and JUCE's GUI and message manager initialised for the whole run.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <string>

int main (int argc, char** argv)
{
    std::string home = "/tmp/zazuro-test-home-XXXXXX";

    if (mkdtemp (home.data()) == nullptr || setenv ("HOME", home.c_str(), 1) != 0)
    {
        std::perror ("cannot make a temporary HOME");
        return 2;
    }

    int result = 0;
    {
        testing::InitGoogleTest (&argc, argv);
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    juce::File (home).deleteRecursively();
    return result;
}
