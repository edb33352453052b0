// zazuro_resgen: writes the recordings and the kit picture into a folder, and optionally the
// review sheet that shows them.
//
//   zazuro_resgen [--out <resources folder>] [--review <sheet.png>]

#include "Generator.h"
#include "ReviewSheet.h"

#include <iostream>

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::StringArray args (argv + 1, argc - 1);
    // This returns the argument that follows the option's first occurrence. If the option is
    // missing or is the last argument, it returns an empty string, which counts as not given.
    const auto valueOf = [&args] (const char* option)
    {
        const auto index = args.indexOf (option);
        return index >= 0 && index + 1 < args.size() ? args[index + 1] : juce::String();
    };

    const auto outFolder = valueOf ("--out");
    const auto reviewFile = valueOf ("--review");

    if (outFolder.isEmpty() && reviewFile.isEmpty())
    {
        std::cerr << "usage: zazuro_resgen [--out <folder>] [--review <sheet.png>]\n";
        // Exit status 2 means neither option was given; status 1 below means a write failed.
        return 2;
    }

    // The files are generated once and serve both the folder and the review sheet.
    const auto files = resgen::generateAll();

    if (outFolder.isNotEmpty())
    {
        // A relative folder name resolves against the current working directory.
        const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (outFolder));
        folder.createDirectory();

        for (const auto& file : files)
        {
            // The first file that cannot be written stops the run with status 1, and files already
            // written stay in place.
            if (! folder.getChildFile (file.name).replaceWithData (file.data.getData(), file.data.getSize()))
            {
                std::cerr << "cannot write " << file.name << "\n";
                return 1;
            }
        }

        std::cout << "wrote " << files.size() << " files to " << folder.getFullPathName() << "\n";
    }

    if (reviewFile.isNotEmpty())
    {
        const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (reviewFile);
        // The parent folder is created so that a sheet path inside a new folder can still be
        // written.
        target.getParentDirectory().createDirectory();

        if (! resgen::writeReviewSheet (files, target))
        {
            std::cerr << "cannot write " << target.getFullPathName() << "\n";
            return 1;
        }

        std::cout << "wrote the review sheet " << target.getFullPathName() << "\n";
    }

    return 0;
}
