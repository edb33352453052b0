/*
 * Draws a PNG contact sheet for checking the generated resources by eye. writeReviewSheet loads
 * the first .png among the files, draws it at double size with each pad's surface outline and
 * numbered label box laid over it, then lays out one panel per recording in a three-column grid
 * below. Each panel decodes its WAV from memory and shows a header line with format and peak, a
 * log-frequency spectrogram of the first channel and a min/max waveform of every channel. The
 * panels take the entries before the last one, in order, so the picture is expected as the final
 * entry.
 */
#include "ReviewSheet.h"
#include "Geometry.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

namespace resgen
{
namespace
{
    using juce::Colour;
    namespace Colours = juce::Colours;

    constexpr int sheetWidth = 1720;
    constexpr int pictureScale = 2;
    constexpr int panelWidth = 566, panelHeight = 300, panelColumns = 3;
    constexpr int fftOrder = 10;
    // 1024-sample FFT frames. At 44.1 kHz each bin is about 43 Hz wide.
    constexpr int fftSize = 1 << fftOrder;

    // Three linear segments. For example, 0.5 lies (0.5 - 0.4) / 0.35 ≈ 0.29 of the way from
    // violet to orange.
    Colour heat (float level)   // 0..1 → black, violet, orange, pale yellow
    {
        level = juce::jlimit (0.0f, 1.0f, level);
        if (level < 0.4f) return Colour (0xff000000).interpolatedWith (Colour (0xff5a1a8a), level / 0.4f);
        if (level < 0.75f) return Colour (0xff5a1a8a).interpolatedWith (Colour (0xfff07a20), (level - 0.4f) / 0.35f);
        return Colour (0xfff07a20).interpolatedWith (Colour (0xfffff6c0), (level - 0.75f) / 0.25f);
    }

    void drawPictureWithOverlays (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> area)
    {
        g.drawImage (picture, area.toFloat());
        // Maps picture coordinates to the sheet: double them, then shift to the area's corner. Pad
        // outlines and label boxes are given in picture coordinates, so they line up with the
        // stretched image only when the picture is pictureWidth by pictureHeight.
        const auto toSheet = juce::AffineTransform::scale ((float) pictureScale).translated (area.getPosition().toFloat());

        for (int pad = 0; pad < numPads; ++pad)
        {
            const auto surface = padSurface (pad);
            g.setColour (Colours::yellow.withAlpha (0.9f));
            g.strokePath (surface.outline, juce::PathStrokeType (2.0f), toSheet);

            const auto box = nameLabelBox (pad).toFloat().transformedBy (toSheet);
            g.setColour (Colours::cyan.withAlpha (0.9f));
            g.drawRect (box, 1.5f);
            g.setColour (Colours::black);
            g.setFont (26.0f);
            g.drawText (juce::String (pad + 1), box.reduced (4.0f), juce::Justification::centredLeft);
        }
    }

    void drawRecordingPanel (juce::Graphics& g, const GeneratedFile& file, juce::Rectangle<int> area)
    {
        juce::WavAudioFormat wav;
        // The stream wraps file.data without copying it, and the reader owns and deletes the
        // stream. A failed parse leaves reader null.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (file.data, false), true));

        g.setColour (Colour (0xff1a1c20));
        g.fillRect (area);

        if (reader == nullptr)
        {
            g.setColour (Colours::red);
            g.drawText (file.name + ": not readable", area, juce::Justification::centred);
            return;
        }

        const auto frames = (int) reader->lengthInSamples;
        const auto rate = reader->sampleRate;
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, frames);
        // Both channel flags are true, so a mono file fills its single buffer channel.
        reader->read (&buffer, 0, frames, 0, true, true);

        const auto peak = buffer.getMagnitude (0, frames);
        g.setColour (Colours::white);
        g.setFont (15.0f);
        g.drawText (file.name + "   " + juce::String (reader->numChannels) + " ch, " + juce::String ((int) rate) + " Hz, "
                        + juce::String (frames) + " frames (" + juce::String (frames / rate, 3) + " s), peak "
                        + juce::String (juce::Decibels::gainToDecibels (peak), 2) + " dBFS",
                    area.removeFromTop (22).reduced (6, 0), juce::Justification::centredLeft);

        // removeFromTop shrinks area, so the header (22 px), the spectrogram (190 px) and the
        // remaining waveform strip (300 - 212 = 88 px, 80 after reducing) stack without overlap.
        auto spectrum = area.removeFromTop (190).reduced (6, 2);
        const auto wave = area.reduced (6, 4);

        // Spectrogram of the first channel on a log-frequency axis, 30 Hz to 20 kHz.
        juce::dsp::FFT fft (fftOrder);
        juce::dsp::WindowingFunction<float> window (fftSize, juce::dsp::WindowingFunction<float>::hann);
        // performFrequencyOnlyForwardTransform needs twice the FFT size as working space; the
        // magnitudes come back in the first half.
        std::vector<float> bins (2 * fftSize);
        juce::Image image (juce::Image::RGB, spectrum.getWidth(), spectrum.getHeight(), true);

        std::vector<float> levels ((size_t) (spectrum.getWidth() * spectrum.getHeight()));
        auto loudest = -100.0f;

        for (int x = 0; x < spectrum.getWidth(); ++x)
        {
            // Columns spread the window starts evenly across the file, shifted back by a quarter
            // window. Column 0 starts 256 samples before the first sample; the gap is zero-filled
            // by the bounds check below.
            const auto start = (int) ((double) x / spectrum.getWidth() * juce::jmax (0, frames - fftSize / 4)) - fftSize / 4;
            std::fill (bins.begin(), bins.end(), 0.0f);

            for (int n = 0; n < fftSize; ++n)
                if (start + n >= 0 && start + n < frames)
                    bins[(size_t) n] = buffer.getSample (0, start + n);

            window.multiplyWithWindowingTable (bins.data(), fftSize);
            fft.performFrequencyOnlyForwardTransform (bins.data());

            for (int y = 0; y < spectrum.getHeight(); ++y)
            {
                // Row 0 is 20 kHz and the bottom row is 30 Hz, evenly spaced in log frequency.
                const auto hz = 30.0 * std::pow (20000.0 / 30.0, 1.0 - (double) y / spectrum.getHeight());
                // Nearest lower bin, kept between 1 and 511. At 44.1 kHz, 1000 Hz gives 1000 /
                // 44100 × 1024 ≈ 23.2, so bin 23. Low rows all clamp to bin 1, so the bottom of
                // the image repeats one bin.
                const auto bin = juce::jlimit (1, fftSize / 2 - 1, (int) (hz / rate * fftSize));
                // Silent bins read as -100 dB instead of minus infinity.
                const auto db = juce::Decibels::gainToDecibels (bins[(size_t) bin], -100.0f);
                levels[(size_t) (y * spectrum.getWidth() + x)] = db;
                loudest = juce::jmax (loudest, db);
            }
        }

        // Each recording is shown over the 80 dB below its own loudest point.
        for (int y = 0; y < spectrum.getHeight(); ++y)
            for (int x = 0; x < spectrum.getWidth(); ++x)
                image.setPixelAt (x, y, heat ((levels[(size_t) (y * spectrum.getWidth() + x)] - loudest + 80.0f) / 80.0f));

        g.drawImageAt (image, spectrum.getX(), spectrum.getY());
        g.setColour (Colours::white.withAlpha (0.35f));

        for (auto hz : { 100.0, 1000.0, 10000.0 })
        {
            // Inverse of the row mapping above, so each grid line falls on the row that shows its
            // frequency.
            const auto y = spectrum.getY() + (int) (spectrum.getHeight() * (1.0 - std::log (hz / 30.0) / std::log (20000.0 / 30.0)));
            g.drawHorizontalLine (y, (float) spectrum.getX(), (float) spectrum.getRight());
            g.drawText (juce::String ((int) hz) + " Hz", spectrum.getX() + 4, y - 14, 80, 14, juce::Justification::left);
        }

        // Waveform: the range of each column, left channel green, right channel orange over it.
        const Colour channelColours[] { Colour (0xff50d070), Colour (0xffe89a40) };

        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            g.setColour (channelColours[c].withAlpha (c == 0 ? 1.0f : 0.6f));

            for (int x = 0; x < wave.getWidth(); ++x)
            {
                const auto from = (int) ((double) x / wave.getWidth() * frames);
                // Each column covers at least one frame, even when the file is shorter than the
                // strip is wide.
                const auto to = juce::jmax (from + 1, (int) ((double) (x + 1) / wave.getWidth() * frames));
                const auto range = buffer.findMinMax (c, from, to - from);
                const auto mid = (float) wave.getCentreY();
                const auto half = wave.getHeight() * 0.5f;
                // Positive samples go up. The extra pixel keeps a flat column visible as a
                // one-pixel line.
                g.drawVerticalLine (wave.getX() + x, mid - range.getEnd() * half, mid - range.getStart() * half + 1.0f);
            }
        }
    }
}

bool writeReviewSheet (const std::vector<GeneratedFile>& files, const juce::File& target)
{
    const auto pictureFile = std::find_if (files.begin(), files.end(), [] (const auto& f) { return f.name.endsWith (".png"); });

    if (pictureFile == files.end())
        return false;

    const auto picture = juce::ImageFileFormat::loadFrom (pictureFile->data.getData(), pictureFile->data.getSize());
    const juce::Rectangle<int> pictureArea (10, 10, pictureWidth * pictureScale, pictureHeight * pictureScale);
    const auto recordingCount = (int) files.size() - 1;
    // Rounds up: twelve recordings give four rows.
    const auto rows = (recordingCount + panelColumns - 1) / panelColumns;
    const auto height = pictureArea.getBottom() + 10 + rows * (panelHeight + 8) + 10;

    juce::Image sheet (juce::Image::RGB, sheetWidth, height, true);
    juce::Graphics g (sheet);
    g.fillAll (Colour (0xff0e0f11));
    drawPictureWithOverlays (g, picture, pictureArea);

    for (int i = 0; i < recordingCount; ++i)
    {
        const juce::Rectangle<int> panel (10 + (i % panelColumns) * (panelWidth + 8),
                                          pictureArea.getBottom() + 10 + (i / panelColumns) * (panelHeight + 8),
                                          panelWidth, panelHeight);
        drawRecordingPanel (g, files[(size_t) i], panel);
    }

    // A juce::FileOutputStream opened on an existing file appends to it, so the old sheet is
    // removed first. Returns false if the stream cannot be opened or the PNG cannot be written.
    target.deleteFile();
    juce::FileOutputStream out (target);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (sheet, out);
}

} // namespace resgen
