/*
 * Renders one take of each instrument model by adding to whatever the buffer already holds. Each
 * render seeds its own noise from the take, so one take at the same rate and length gives the same
 * samples. The take's detune scales every frequency, and its delay shifts every component's start.
 * Drums, cymbals and bells sum sine partials and filtered noise bursts, while the shaker and cuíca
 * build a voice per sample and then filter it.
 */
#include "Instruments.h"

namespace resgen
{
using namespace dsp;

void render (const MembraneSound& s, std::vector<double>& out, double sampleRate, const Take& take)
{
    Noise noise (take.seed);
    // The pitch glides exponentially toward endHz; for example, 120 to 80 Hz with a glideTime of
    // 0.05 is at about 94.7 Hz after 0.05 s.
    const auto hzAt = [&] (double t)
    {
        return take.detune * (s.endHz + (s.startHz - s.endHz) * std::exp (-t / s.glideTime));
    };

    // The body is built apart from out, so the saturation acts only on this drum.
    std::vector<double> body (out.size(), 0.0);
    addSweptPartial (body, sampleRate, hzAt, 1.0, s.attack, s.decay, take.delay);

    // Each mode follows the glide at its ratio with a random start phase; the fundamental starts
    // at phase 0.
    for (const auto& mode : s.modes)
        addSweptPartial (body, sampleRate, [&] (double t) { return mode.ratio * hzAt (t); },
                         mode.level, s.attack, mode.decay, take.delay, noise.uniform (0.0, twoPi));

    // The thump and crack draw from the same noise stream after the mode phases, so adding modes
    // changes their noise.
    addNoiseBurst (body, sampleRate, noise, Biquad::lowPass (sampleRate, s.thumpHz),
                   s.thumpLevel, 0.0005, s.thumpDecay, take.delay);
    addNoiseBurst (body, sampleRate, noise, Biquad::bandPass (sampleRate, s.crackHz, s.crackQ),
                   s.crackLevel, 0.0002, s.crackDecay, take.delay);

    // Dividing by tanh(drive) keeps 1.0 at 1.0; for example, with drive 2, 0.5 maps to about 0.79.
    for (size_t n = 0; n < out.size(); ++n)
        out[n] += s.drive > 0.0 ? std::tanh (s.drive * body[n]) / std::tanh (s.drive) : body[n];
}

void render (const FrameDrumSound& s, std::vector<double>& out, double sampleRate, const Take& take)
{
    render (s.head, out, sampleRate, take);

    // Each rattle is a burst of high, closely spaced metallic partials plus the jingles'
    // hiss; later rattles are softer and land a little irregularly.
    Noise noise (take.seed * 7919 + 13);

    for (int hit = 0; hit < s.jingleHits; ++hit)
    {
        const auto when = take.delay + hit * s.jingleSpacing * noise.uniform (0.7, 1.3);
        // For example, the fourth hit is about 0.24 of the first.
        const auto level = s.jingleLevel * std::pow (0.62, hit);

        for (int p = 0; p < 18; ++p)
        {
            // Frequencies are spread evenly in log frequency between jingleLowHz and jingleHighHz.
            const auto hz = take.detune * std::exp (noise.uniform (std::log (s.jingleLowHz), std::log (s.jingleHighHz)));
            addSweptPartial (out, sampleRate, [hz] (double) { return hz; }, level * noise.uniform (0.02, 0.06),
                             0.0003, s.jingleDecay * noise.uniform (0.5, 1.4), when, noise.uniform (0.0, twoPi));
        }

        addNoiseBurst (out, sampleRate, noise, Biquad::highPass (sampleRate, s.jingleLowHz),
                       level * 0.35, 0.0003, s.jingleDecay * 0.4, when);
    }
}

void render (const ShakerSound& s, std::vector<double>& out, double sampleRate, const Take& take)
{
    Noise noise (take.seed);
    std::vector<double> beads (out.size(), 0.0);
    auto grain = 0.0;
    // The per-sample factor gives a 0.6 ms grain decay; at 48 kHz it is about 0.966.
    const auto grainFall = std::exp (-1.0 / (0.0006 * sampleRate));

    for (size_t n = 0; n < out.size(); ++n)
    {
        const auto t = (double) n / sampleRate - take.delay;
        const auto swell = t < 0.0 ? 0.0 : 0.25 * smoothStep (t / s.swellTime);
        // Before swellTime the density swells smoothly up to 0.25; after that it follows the
        // shake's strike envelope.
        const auto density = t < s.swellTime ? swell : strike (t - s.swellTime, s.attack, s.decay);

        // Single beads strike the shell at random; each strike rings for well under a millisecond.
        if (noise.uniform (0.0, 1.0) < s.grainsPerSecond * density / sampleRate)
            grain += noise.uniform (0.4, 1.0);

        // The grain decays every sample, so strikes that land close together sum.
        grain *= grainFall;
        beads[n] = noise.next() * (density + 0.5 * grain);
    }

    // Two passes of each filter steepen both edges; each pass uses a fresh copy, so no state
    // carries over.
    for (auto filter : { Biquad::highPass (sampleRate, s.lowHz), Biquad::highPass (sampleRate, s.lowHz),
                         Biquad::lowPass (sampleRate, s.highHz), Biquad::lowPass (sampleRate, s.highHz) })
        filter.processAll (beads);

    for (size_t n = 0; n < out.size(); ++n)
        out[n] += beads[n];
}

void render (const CuicaSound& s, std::vector<double>& out, double sampleRate, const Take& take)
{
    Noise noise (take.seed);
    const auto length = (double) out.size() / sampleRate;
    // The voice ends 0.9 of the buffer's length after the take's delay.
    const auto voiceEnd = length * 0.9;
    auto phase = 0.0;
    auto wobble = 0.0;
    std::vector<double> voice (out.size(), 0.0);

    for (size_t n = 0; n < out.size(); ++n)
    {
        const auto t = (double) n / sampleRate - take.delay;

        if (t < 0.0 || t > voiceEnd)
            continue;

        const auto hz = take.detune * (t < s.peakTime
                            ? s.startHz + (s.peakHz - s.startHz) * smoothStep (t / s.peakTime)
                            : s.peakHz + (s.endHz - s.peakHz) * smoothStep ((t - s.peakTime) / (voiceEnd - s.peakTime)));

        // The stick's grip is never quite steady: a slow random wobble of the pitch.
        wobble = 0.999 * wobble + 0.001 * noise.next();
        // The phase is accumulated, so pitch changes never jump; the wobble scales the frequency
        // by 1 + 0.6 × wobble.
        phase += twoPi * hz * (1.0 + 0.6 * wobble) / sampleRate;

        auto sample = 0.0;

        // Harmonics stop below 0.45 of the sample rate and at 40; at 48 kHz and 600 Hz, 35 fit.
        for (int k = 1; k * hz < 0.45 * sampleRate && k <= 40; ++k)
            sample += std::sin (k * phase) / std::pow ((double) k, s.rolloff);

        // smoothStep clamps its input, so each factor stays at 1 between the attack and the
        // release.
        const auto envelope = smoothStep (t / s.attack) * smoothStep ((voiceEnd - t) / s.release);
        voice[n] = envelope * (sample + s.frictionNoise * noise.next());
    }

    auto low = Biquad::bandPass (sampleRate, s.formantHz1, 2.5);
    auto high = Biquad::bandPass (sampleRate, s.formantHz2, 4.0);

    // The dry voice at 0.35 is mixed with two formants; each filter keeps its state across the
    // whole buffer.
    for (size_t n = 0; n < out.size(); ++n)
        out[n] += 0.35 * voice[n] + low.process (voice[n]) + 0.6 * high.process (voice[n]);
}

void render (const CymbalSound& s, std::vector<double>& out, double sampleRate, const Take& take)
{
    Noise noise (take.seed);

    for (int p = 0; p < s.partials; ++p)
    {
        const auto hz = take.detune * std::exp (noise.uniform (std::log (s.lowHz), std::log (s.highHz)));
        // Higher partials fade sooner; at 4 kHz the decay is about 0.54 of decayAt1k before the
        // random spread.
        const auto decay = s.decayAt1k * std::pow (1000.0 / hz, 0.45) * noise.uniform (0.7, 1.3);
        // Dividing by sqrt(partials) keeps the loudness roughly steady whatever the count.
        addSweptPartial (out, sampleRate, [hz] (double) { return hz; }, noise.uniform (0.3, 1.0) / std::sqrt ((double) s.partials),
                         0.0004, decay, take.delay, noise.uniform (0.0, twoPi));
    }

    addNoiseBurst (out, sampleRate, noise, Biquad::highPass (sampleRate, s.washHz),
                   s.washLevel, 0.0004, s.washDecay, take.delay);
    addNoiseBurst (out, sampleRate, noise, Biquad::highPass (sampleRate, s.washHz * 0.5),
                   s.hitLevel, 0.0002, s.hitDecay, take.delay);
}

void render (const BellSound& s, std::vector<double>& out, double sampleRate, const Take& take)
{
    Noise noise (take.seed);

    for (const auto& partial : s.partials)
    {
        // Partials sit at fixed ratios of the fundamental, with levels varied by ±10%.
        const auto hz = take.detune * s.fundamental * partial.ratio;
        addSweptPartial (out, sampleRate, [hz] (double) { return hz; }, partial.level * noise.uniform (0.9, 1.1),
                         0.0005, partial.decay, take.delay, noise.uniform (0.0, twoPi));
    }

    addNoiseBurst (out, sampleRate, noise, Biquad::bandPass (sampleRate, s.clickHz, 1.2),
                   s.clickLevel, 0.0002, s.clickDecay, take.delay);
}

} // namespace resgen
