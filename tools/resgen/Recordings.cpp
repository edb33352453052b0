/*
 * Builds the twelve synthesised recordings and turns each into a WAV file. recordings() pairs each
 * file's fixed format (name, channel count, rate, frame count, padding chunk) with a renderer that
 * takes() builds around one sound preset. renderChannels calls that renderer once per channel into
 * a zero-filled buffer, then finishes and normalises the channel. encodeWav interleaves the
 * finished channels into a 16-bit PCM RIFF file, so its input must be the output of renderChannels
 * for the same Recording.
 */
#include "Recordings.h"
#include "Instruments.h"

namespace resgen
{
namespace
{
    // Target level for dsp::normalise, applied to each channel on its own, so a stereo file's two
    // channels are not levelled together.
    constexpr double peakDb = -1.5;
    constexpr double fadeInSeconds = 0.0004;

    /** Renders `sound` once per channel. The right channel hears the same stroke a hair higher
        and a fraction of a millisecond later, as a second microphone would. */
    template <typename Sound>
    auto takes (Sound sound, juce::int64 seed, double detuneSpread = 0.0, double delaySpread = 0.0)
    {
        return [sound, seed, detuneSpread, delaySpread] (std::vector<double>& out, double sampleRate, int channel)
        {
            // Channel 0 always gets ratio 1.0 and no delay; channel 1 gets the spread once. For
            // the surdo this gives {101, 1.004, 0.00025}. Mono recordings only ever ask for
            // channel 0, so their spreads stay unused.
            const Take take { seed, 1.0 + detuneSpread * channel, delaySpread * channel };
            render (sound, out, sampleRate, take);
        };
    }

    const MembraneSound surdo {
        76.0, 56.0, 0.11,   0.002, 0.30,
        { { 1.59, 0.30, 0.16 }, { 2.14, 0.12, 0.09 }, { 2.65, 0.05, 0.06 } },
        0.55, 300.0, 0.012,   0.05, 900.0, 1.0, 0.004,   1.3 };

    const MembraneSound bassDrum {
        165.0, 50.0, 0.030,   0.001, 0.11,
        { { 1.59, 0.10, 0.05 } },
        0.35, 600.0, 0.006,   0.25, 3200.0, 0.9, 0.0025,   2.2 };

    const MembraneSound tamborim {
        690.0, 660.0, 0.010,   0.0003, 0.032,
        { { 1.59, 0.55, 0.022 }, { 2.14, 0.40, 0.016 }, { 2.30, 0.30, 0.014 }, { 2.92, 0.18, 0.010 } },
        0.15, 1500.0, 0.004,   1.4, 3800.0, 0.8, 0.006,   1.6 };

    const FrameDrumSound pandeiroOpen {
        { 190.0, 158.0, 0.020,   0.001, 0.075,
          { { 1.59, 0.35, 0.05 }, { 2.14, 0.18, 0.035 } },
          0.30, 500.0, 0.010,   0.20, 1400.0, 1.0, 0.006,   1.2 },
        1.00, 4, 0.018, 0.050, 4200.0, 11500.0 };

    const FrameDrumSound pandeiroSlap {
        { 330.0, 300.0, 0.010,   0.0005, 0.040,
          { { 1.59, 0.40, 0.03 }, { 2.30, 0.25, 0.02 } },
          0.10, 800.0, 0.006,   1.30, 2100.0, 1.1, 0.012,   1.8 },
        1.60, 5, 0.022, 0.070, 4800.0, 13000.0 };

    const ShakerSound shaker { 0.035, 0.004, 0.050, 3800.0, 9500.0, 9000.0 };

    const CuicaSound cuicaHigh { 520.0, 900.0, 760.0, 0.17,   0.025, 0.06,   1150.0, 2700.0,   1.15, 0.08 };
    const CuicaSound cuicaLow  { 250.0, 470.0, 380.0, 0.24,   0.030, 0.09,    800.0, 2200.0,   1.05, 0.08 };

    const CymbalSound crash { 180, 320.0, 15000.0, 1.6,   0.35, 3500.0, 0.75,   0.6, 0.05 };
    const CymbalSound hiHat { 70, 3200.0, 16000.0, 0.045,   0.55, 7000.0, 0.022,   0.6, 0.006 };

    // Agogô bells: a strong fundamental and a strong inharmonic second tone, then fainter partials.
    const BellSound agogoHigh { 965.0,
        { { 1.0, 1.0, 0.090 }, { 2.72, 0.55, 0.060 }, { 4.12, 0.22, 0.035 }, { 5.63, 0.12, 0.022 }, { 7.31, 0.06, 0.016 } },
        0.35, 4200.0, 0.0025 };
    const BellSound agogoLow { 650.0,
        { { 1.0, 1.0, 0.110 }, { 2.58, 0.55, 0.070 }, { 3.96, 0.25, 0.040 }, { 5.41, 0.12, 0.026 }, { 7.02, 0.06, 0.018 } },
        0.30, 3600.0, 0.0030 };
}

const std::vector<Recording>& recordings()
{
    // Built once on first call and then shared. The row order has to match the sample-name table.
    // Only surdo1.wav has a padding chunk: 36 bytes, written by encodeWav as an 8-byte JUNK header
    // plus 28 zero bytes.
    static const std::vector<Recording> table {
        { "surdo1.wav",    2, 44100,  44100, 36, takes (surdo, 101, 0.004, 0.00025) },
        { "bdrum.wav",     1, 44100,  20445,  0, takes (bassDrum, 202) },
        { "tamborim.wav",  1, 44100,   9759,  0, takes (tamborim, 303) },
        { "pandeiro1.wav", 1, 44100,   7990,  0, takes (pandeiroOpen, 404) },
        { "pandeiro2.wav", 1, 44100,  11944,  0, takes (pandeiroSlap, 505) },
        { "shaker.wav",    1, 44100,  10247,  0, takes (shaker, 606) },
        { "cuica1.wav",    1, 44100,  14368,  0, takes (cuicaHigh, 707) },
        { "cuica2.wav",    1, 44100,  21577,  0, takes (cuicaLow, 808) },
        { "crash.wav",     1, 48000, 153024,  0, takes (crash, 909) },
        { "hh.wav",        2, 44100,   4524,  0, takes (hiHat, 1010, 0.0003) },
        { "agogo1.wav",    2, 44100,   9009,  0, takes (agogoHigh, 1111, 0.0008, 0.00005) },
        { "agogo2.wav",    2, 44100,   9786,  0, takes (agogoLow, 1212, 0.0008, 0.00005) },
    };
    return table;
}

std::vector<std::vector<double>> renderChannels (const Recording& recording)
{
    std::vector<std::vector<double>> channels;

    for (int c = 0; c < recording.numChannels; ++c)
    {
        // Every channel starts as numFrames zeros, so a renderer that writes less leaves silence
        // behind it.
        std::vector<double> samples ((size_t) recording.numFrames, 0.0);
        recording.renderChannel (samples, recording.sampleRate, c);
        dsp::finishChannel (samples, recording.sampleRate, fadeInSeconds, 0.12);
        dsp::normalise (samples, peakDb);
        channels.push_back (std::move (samples));
    }

    return channels;
}

juce::MemoryBlock encodeWav (const Recording& recording, const std::vector<std::vector<double>>& channels)
{
    // Two bytes per sample per channel: 4 for stereo, 2 for mono.
    const auto blockAlign = recording.numChannels * 2;
    const auto dataBytes = recording.numFrames * blockAlign;
    const auto padding = recording.paddingChunkBytes;

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // 36 covers "WAVE" (4), the whole fmt chunk (8 + 16) and the data chunk header (8). The
    // padding already counts its own header. Stereo surdo: 36 + 36 + 176400.
    out.writeInt (36 + padding + dataBytes);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);   // PCM
    out.writeShort ((short) recording.numChannels);
    out.writeInt (recording.sampleRate);
    out.writeInt (recording.sampleRate * blockAlign);
    out.writeShort ((short) blockAlign);
    out.writeShort (16);

    if (padding > 0)
    {
        // A JUNK chunk is the format's own filler: readers skip it.
        out.write ("JUNK", 4);
        // paddingChunkBytes includes the 8-byte chunk header, so it must be at least 8 when
        // non-zero.
        out.writeInt (padding - 8);
        out.writeRepeatedByte (0, (size_t) (padding - 8));
    }

    out.write ("data", 4);
    out.writeInt (dataBytes);

    // Frames are interleaved, channel by channel within each frame. Each channel vector needs
    // numFrames samples, and there must be numChannels of them, or the bytes written will not
    // match dataBytes.
    for (int n = 0; n < recording.numFrames; ++n)
        for (const auto& channel : channels)
            out.writeShort ((short) juce::jlimit (-32768.0, 32767.0, std::round (channel[(size_t) n] * 32767.0)));

    return out.getMemoryBlock();
}

} // namespace resgen
