// The embedded recordings and kit picture: their formats, that they sound like what they are
// named after, that the picture carries an instrument under every pad and readable control
// zones, and that the committed files are exactly what the generator writes today.

#include "../../tools/resgen/Generator.h"
#include "editor/PluginEditor.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{

// One embedded WAV: its data and size symbols from BinaryData, beside the byte count, channel
// count, rate and frame count the tests expect of it.
struct EmbeddedRecording
{
    const char* fileName;
    const char* data;
    int sizeSymbol;
    int bytes;          // the sample-name table's byte count
    int channels;
    int sampleRate;
    int frames;
};

const EmbeddedRecording recordings[] {
    { "surdo1.wav",    Images::surdo1_wav,    Images::surdo1_wavSize,    176480, 2, 44100,  44100 },
    { "bdrum.wav",     Images::bdrum_wav,     Images::bdrum_wavSize,      40934, 1, 44100,  20445 },
    { "tamborim.wav",  Images::tamborim_wav,  Images::tamborim_wavSize,   19562, 1, 44100,   9759 },
    { "pandeiro1.wav", Images::pandeiro1_wav, Images::pandeiro1_wavSize,  16024, 1, 44100,   7990 },
    { "pandeiro2.wav", Images::pandeiro2_wav, Images::pandeiro2_wavSize,  23932, 1, 44100,  11944 },
    { "shaker.wav",    Images::shaker_wav,    Images::shaker_wavSize,     20538, 1, 44100,  10247 },
    { "cuica1.wav",    Images::cuica1_wav,    Images::cuica1_wavSize,     28780, 1, 44100,  14368 },
    { "cuica2.wav",    Images::cuica2_wav,    Images::cuica2_wavSize,     43198, 1, 44100,  21577 },
    { "crash.wav",     Images::crash_wav,     Images::crash_wavSize,     306092, 1, 48000, 153024 },
    { "hh.wav",        Images::hh_wav,        Images::hh_wavSize,         18140, 2, 44100,   4524 },
    { "agogo1.wav",    Images::agogo1_wav,    Images::agogo1_wavSize,     36080, 2, 44100,   9009 },
    { "agogo2.wav",    Images::agogo2_wav,    Images::agogo2_wavSize,     39188, 2, 44100,   9786 },
};

// What decode gets from the reader; left with no channels and a rate of 0 when the reader does not
// take the data as WAV.
struct Decoded
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;
};

Decoded decode (const EmbeddedRecording& r)
{
    juce::WavAudioFormat wav;
    // The stream reads the embedded bytes in place rather than keeping a copy, and the reader,
    // given true, owns and deletes it.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (r.data, (size_t) r.sizeSymbol, false), true));

    Decoded d;

    if (reader == nullptr)
        return d;

    d.buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    // Reads every frame from the start into the buffer; the two trues ask for the reader's left
    // and right channels both to be used.
    reader->read (&d.buffer, 0, d.buffer.getNumSamples(), 0, true, true);
    d.sampleRate = reader->sampleRate;
    d.bitsPerSample = reader->bitsPerSample;
    return d;
}

// An unknown name throws, so a misspelt case fails its test instead of measuring nothing.
const EmbeddedRecording& recording (const juce::String& fileName)
{
    for (const auto& r : recordings)
        if (fileName == r.fileName)
            return r;

    throw std::invalid_argument (fileName.toStdString());
}

/** The frequency around which the energy of a channel sits: the square root of the second
    moment of its power spectrum, measured from the energy of the first difference. */
double rmsFrequency (const float* x, int n, double sampleRate)
{
    double energy = 0.0, slopeEnergy = 0.0;

    for (int i = 1; i < n; ++i)
    {
        energy += (double) x[i] * x[i];
        slopeEnergy += ((double) x[i] - x[i - 1]) * ((double) x[i] - x[i - 1]);
    }

    // For a sine at frequency f the first difference has 4 sin²(πf/fs) times its energy, so f =
    // fs/π · asin(½√ratio); at 44100 Hz a ratio of 1 gives asin(0.5) = π/6, which is 7350 Hz. The
    // jmin keeps asin's argument within its domain.
    return sampleRate / juce::MathConstants<double>::pi * std::asin (juce::jmin (1.0, 0.5 * std::sqrt (slopeEnergy / energy)));
}

/** The pitch of a 40 ms stretch starting at `seconds`: the strongest normalised autocorrelation
    between 40 Hz and 1500 Hz, looked for only once the autocorrelation has first gone negative
    (before that every short lag of a low note looks alike). */
double pitchAt (const juce::AudioBuffer<float>& buffer, double sampleRate, double seconds)
{
    const auto* x = buffer.getReadPointer (0);
    const auto start = (int) (seconds * sampleRate);
    const auto length = (int) (0.04 * sampleRate);
    auto bestLag = 0;
    auto best = -1.0;
    auto pastFirstDip = false;

    // Lags run from the 1500 Hz period to the 40 Hz one: at 44100 Hz that is 29 to 1102 samples,
    // each compared over a 1764-sample window.
    for (int lag = (int) (sampleRate / 1500.0); lag <= (int) (sampleRate / 40.0); ++lag)
    {
        // The 1e-12 starting values keep the normalisation from dividing by zero over silence.
        double sum = 0.0, here = 1e-12, there = 1e-12;

        // The window stops early where the lagged sample would run past the buffer's end.
        for (int i = start; i < start + length && i + lag < buffer.getNumSamples(); ++i)
        {
            sum += (double) x[i] * x[i + lag];
            here += (double) x[i] * x[i];
            there += (double) x[i + lag] * x[i + lag];
        }

        const auto score = sum / std::sqrt (here * there);
        // The flag never clears, so every lag from the first negative score onward competes for
        // best.
        pastFirstDip = pastFirstDip || score < 0.0;

        if (pastFirstDip && score > best)
        {
            best = score;
            bestLag = lag;
        }
    }

    // A best lag of 735 samples at 44100 Hz gives 60 Hz; a stretch whose score never goes negative
    // yields 0 Hz.
    return bestLag > 0 ? sampleRate / bestLag : 0.0;
}

float luminance (juce::Colour c)
{
    // The Rec. 709 luma weights applied to the colour's stored channel values, giving 0 for black
    // and 1 for white.
    return 0.2126f * c.getFloatRed() + 0.7152f * c.getFloatGreen() + 0.0722f * c.getFloatBlue();
}

float colourDistance (juce::Colour a, juce::Colour b)
{
    // The summed absolute differences of the three channels, from 0 for equal colours to 3 for
    // black against white; alpha is not compared.
    return std::abs (a.getFloatRed() - b.getFloatRed()) + std::abs (a.getFloatGreen() - b.getFloatGreen())
         + std::abs (a.getFloatBlue() - b.getFloatBlue());
}

juce::Image embeddedPicture()
{
    return juce::ImageFileFormat::loadFrom (Images::batback6_png, (size_t) Images::batback6_pngSize);
}

} // namespace

TEST (EmbeddedRecordings, DecodeWithTheFormatFramesAndByteCountOfTheTable)
{
    for (const auto& r : recordings)
    {
        SCOPED_TRACE (r.fileName);
        // The size BinaryData reports must equal the count kept in the table, so a resource
        // changed without the table fails here.
        EXPECT_EQ (r.sizeSymbol, r.bytes);

        const auto d = decode (r);
        EXPECT_EQ (d.buffer.getNumChannels(), r.channels);
        EXPECT_EQ (d.sampleRate, (double) r.sampleRate);
        EXPECT_EQ (d.buffer.getNumSamples(), r.frames);
        EXPECT_EQ (d.bitsPerSample, 16u);
    }
}

TEST (EmbeddedRecordings, AreCleanStrokesThatPeakBetweenMinusThreeAndMinusOneDecibel)
{
    for (const auto& r : recordings)
    {
        const auto d = decode (r);
        const auto frames = d.buffer.getNumSamples();
        // ASSERT rather than EXPECT: the checks below read frame 0 and the last frames, which an
        // empty buffer does not have.
        ASSERT_GT (frames, 0) << r.fileName;

        for (int c = 0; c < d.buffer.getNumChannels(); ++c)
        {
            SCOPED_TRACE (juce::String (r.fileName) + " channel " + juce::String (c));
            const auto* x = d.buffer.getReadPointer (c);
            double sum = 0.0;

            for (int i = 0; i < frames; ++i)
            {
                // A non-finite sample would spoil the sum and the peak, so the test stops at the
                // first one.
                ASSERT_TRUE (std::isfinite (x[i]));
                sum += x[i];
            }

            // The channel's largest magnitude in decibels: a peak of 0.794 is about -2 dB and
            // passes, one of 0.9 is about -0.9 dB and fails.
            const auto peakDb = juce::Decibels::gainToDecibels (d.buffer.getMagnitude (c, 0, frames));
            EXPECT_GE (peakDb, -3.0f);
            EXPECT_LE (peakDb, -1.0f);
            EXPECT_LT (std::abs (sum / frames), 0.002) << "DC offset";

            // It starts from silence and has died away before its last frame.
            EXPECT_LT (std::abs (x[0]), 0.001f);
            // The last hundredth of the take, at least 16 frames: for bdrum's 20445 frames that is
            // the final 204.
            const auto tail = juce::jmax (16, frames / 100);
            EXPECT_LT (d.buffer.getMagnitude (c, frames - tail, tail), 0.001f);
        }

        if (r.channels == 2)
        {
            // A stereo take: the two channels are alike but not copies of each other.
            const auto* left = d.buffer.getReadPointer (0);
            const auto* right = d.buffer.getReadPointer (1);
            double lr = 0.0, ll = 0.0, rr = 0.0;

            for (int i = 0; i < frames; ++i)
            {
                lr += (double) left[i] * right[i];
                ll += (double) left[i] * left[i];
                rr += (double) right[i] * right[i];
            }

            // Normalised correlation at lag 0 is 1 when one channel is the other times a positive
            // gain, so below 0.999 rules out a copy while above 0.5 still asks that the channels
            // match.
            const auto correlation = lr / std::sqrt (ll * rr);
            EXPECT_LT (correlation, 0.999) << r.fileName;
            EXPECT_GT (correlation, 0.5) << r.fileName;
        }
    }
}

TEST (EmbeddedRecordings, CarryTheirEnergyInTheirInstrumentsRegister)
{
    struct Case { const char* fileName; double lowestHz, highestHz; };
    const Case cases[] {
        { "surdo1.wav",       40.0,   150.0 },
        { "bdrum.wav",        40.0,   250.0 },
        { "tamborim.wav",    700.0,  4000.0 },
        { "pandeiro1.wav",   300.0,  3000.0 },
        { "pandeiro2.wav",  1000.0,  6000.0 },
        { "shaker.wav",     4000.0, 12000.0 },
        { "cuica1.wav",      600.0,  3000.0 },
        { "cuica2.wav",      300.0,  2000.0 },
        { "crash.wav",      3000.0, 12000.0 },
        { "hh.wav",         5000.0, 14000.0 },
        { "agogo1.wav",      900.0,  3000.0 },
        { "agogo2.wav",      600.0,  2000.0 },
    };

    const auto centreOf = [] (const char* fileName)
    {
        // Only channel 0 is measured, so a stereo take is judged by its left channel alone.
        const auto d = decode (recording (fileName));
        return rmsFrequency (d.buffer.getReadPointer (0), d.buffer.getNumSamples(), d.sampleRate);
    };

    for (const auto& c : cases)
    {
        const auto hz = centreOf (c.fileName);
        EXPECT_GE (hz, c.lowestHz) << c.fileName;
        EXPECT_LE (hz, c.highestHz) << c.fileName;
    }

    // The pairs: the slapped pandeiro is the bright one, agogô 1 the high bell.
    EXPECT_GT (centreOf ("pandeiro2.wav"), 1.5 * centreOf ("pandeiro1.wav"));
    EXPECT_GT (centreOf ("agogo1.wav"), 1.3 * centreOf ("agogo2.wav"));
}

TEST (EmbeddedRecordings, SurdoDropsIntoItsLowPitchAndTheCuicasGlideUp)
{
    struct Case { const char* fileName; double earlySeconds, lateSeconds; double lateLowHz, lateHighHz; double minRatio, maxRatio; };
    const Case cases[] {
        // late / early pitch: below 1 for the surdo's drop, well above 1 for the cuíca's glide
        { "surdo1.wav", 0.01, 0.50,  50.0,  70.0, 0.60, 0.92 },
        { "cuica1.wav", 0.03, 0.15, 600.0, 1000.0, 1.30, 2.50 },
        { "cuica2.wav", 0.03, 0.22, 300.0,  550.0, 1.30, 2.50 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto d = decode (recording (c.fileName));
        // A surdo reading of 75 Hz early and 60 Hz late gives a ratio of 0.8 and passes; the late
        // pitch must also sit in its own band, so a reading off by an octave at both times still
        // fails.
        const auto early = pitchAt (d.buffer, d.sampleRate, c.earlySeconds);
        const auto late = pitchAt (d.buffer, d.sampleRate, c.lateSeconds);
        EXPECT_GE (late, c.lateLowHz);
        EXPECT_LE (late, c.lateHighHz);
        EXPECT_GE (late / early, c.minRatio);
        EXPECT_LE (late / early, c.maxRatio);
    }
}

TEST (KitPicture, DecodesOpaqueAndAtLeastAsLargeAsTheEditor)
{
    const auto picture = embeddedPicture();
    ASSERT_TRUE (picture.isValid());
    EXPECT_GE (picture.getWidth(), 850);
    EXPECT_GE (picture.getHeight(), 638);

    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);

    // Only the editor-sized region at the top left is checked, pixel by pixel; the ASSERT stops at
    // the first pixel that is not fully opaque.
    for (int y = 0; y < 638; ++y)
        for (int x = 0; x < 850; ++x)
            ASSERT_EQ (pixels.getPixelColour (x, y).getAlpha(), 255) << x << ", " << y;
}

TEST (KitPicture, HasAnInstrumentUnderTheCentreOfEveryPad)
{
    // The pads where a built editor puts them, each sized to its own shape.
    MultiOutSynth engine;
    NewProject2AudioProcessorEditor editor (engine);

    const auto picture = embeddedPicture();
    const auto bareStage = resgen::drawPicture (false);
    ASSERT_TRUE (picture.isValid());

    for (size_t i = 0; i < engine.drumPads.size(); ++i)
    {
        const auto centre = engine.drumPads[i].getBounds().getCentre();

        // At each pad's centre the committed picture must differ from the generator's drawing made
        // with false by more than 0.15 summed over the channels: a shift of 0.05 in each channel
        // is not enough, one of 0.06 is.
        EXPECT_GT (colourDistance (picture.getPixelAt (centre.x, centre.y), bareStage.getPixelAt (centre.x, centre.y)), 0.15f)
            << "pad " << i + 1 << " at " << centre.x << ", " << centre.y;
    }
}

TEST (KitPicture, KeepsTheEditorsTextAndControlZonesReadable)
{
    const auto picture = embeddedPicture();
    ASSERT_TRUE (picture.isValid());

    // Average luminance, 0 to 1, over a rectangle of whole pixels; the rectangle must lie inside
    // the picture and have some area.
    const auto meanLuminance = [&picture] (juce::Rectangle<int> area)
    {
        double sum = 0.0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                sum += luminance (picture.getPixelAt (x, y));

        return sum / area.getWidth() / area.getHeight();
    };

    struct Zone { const char* what; juce::Rectangle<int> area; double lowest, highest; };
    const Zone zones[] {
        { "control strip", { 200, 0, 480, 95 }, 0.0, 0.2 },
        { "right column", { 720, 45, 110, 255 }, 0.0, 0.2 },
        { "kit plaque", { 355, 110, 165, 60 }, 0.2, 0.6 },
    };

    for (const auto& z : zones)
    {
        const auto mean = meanLuminance (z.area);
        EXPECT_GE (mean, z.lowest) << z.what;
        EXPECT_LE (mean, z.highest) << z.what;
    }

    // The knob wells are a little lighter than the strip around them.
    EXPECT_GT (meanLuminance ({ 395, 50, 20, 20 }), meanLuminance ({ 372, 88, 60, 8 }));

    // Black sample names sit on light ground: the text's part of each label box.
    const juce::Point<int> labels[] {
        { 382, 353 }, { 544, 450 }, { 145, 356 }, { 152, 427 }, { 222, 465 }, { 610, 304 }, { 611, 373 },
        { 646, 418 }, { 452, 395 }, { 244, 398 }, { 220, 340 }, { 331, 280 }, { 495, 280 }, { 512, 317 },
        { 556, 362 }, { 331, 395 }, { 253, 545 }, { 220, 297 }, { 641, 530 }, { 641, 455 },
    };

    for (size_t i = 0; i < std::size (labels); ++i)
    {
        // Each sampled box starts 5 right of and 8 below its listed point and spans 40 × 14
        // pixels, which together must average above 0.5.
        const auto mean = meanLuminance ({ labels[i].x + 5, labels[i].y + 8, 40, 14 });
        EXPECT_GT (mean, 0.5) << "name label " << i + 1;
    }
}

TEST (Generator, WritesExactlyTheCommittedAndEmbeddedFiles)
{
    const auto resources = juce::File (ZAZURO_SOURCE_DIR).getChildFile ("resources");
    const auto files = resgen::generateAll();
    // The generator writes one file per recording and one more besides, 13 in all.
    ASSERT_EQ (files.size(), std::size (recordings) + 1);

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.name);
        juce::MemoryBlock committed;
        ASSERT_TRUE (resources.getChildFile (file.name).loadFileAsData (committed));
        EXPECT_TRUE (committed == file.data) << "run the regenerate_resources target and commit resources/";

        int embeddedSize = 0;
        // BinaryData names a resource after its file with the dot made an underscore, so
        // "surdo1.wav" is looked up as "surdo1_wav"; the embedded bytes must match the generator's
        // too, so a build that embeds stale files fails even when resources/ is current.
        const auto* embedded = Images::getNamedResource (file.name.replaceCharacter ('.', '_').toRawUTF8(), embeddedSize);
        ASSERT_NE (embedded, nullptr);
        EXPECT_TRUE (juce::MemoryBlock (embedded, (size_t) embeddedSize) == file.data);
    }
}
