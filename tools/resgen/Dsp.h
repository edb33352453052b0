#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/* Small, plain double-precision building blocks for the recordings. Everything here is
   deterministic: fixed seeds, no SIMD, no platform DSP, so every build writes the same bytes. */
namespace resgen::dsp
{

constexpr double twoPi = juce::MathConstants<double>::twoPi;

/** White noise in -1..1 from a seeded generator. */
class Noise
{
public:
    explicit Noise (juce::int64 seed) : random (seed) {}
    double next()                    { return 2.0 * random.nextDouble() - 1.0; }
    double uniform (double lo, double hi) { return lo + (hi - lo) * random.nextDouble(); }

private:
    juce::Random random;
};

/** A second-order filter in direct form I with the usual audio-cookbook designs. */
class Biquad
{
public:
    static Biquad lowPass  (double sampleRate, double hz, double q = 0.7071);
    static Biquad highPass (double sampleRate, double hz, double q = 0.7071);
    static Biquad bandPass (double sampleRate, double hz, double q);   // 0 dB at the centre

    double process (double x);
    void processAll (std::vector<double>& samples);

private:
    struct Design;
    static Biquad withZeros (const Design&, double b0, double b1, double b2);

    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

/** A raised-cosine rise over `attack` seconds, then an exponential fall with time constant `decay`. */
double strike (double t, double attack, double decay);

/** 0 to 1 with zero slope at both ends. */
double smoothStep (double x);

/** One partial of a struck body: frequency ratio, level and decay time in seconds. */
struct Partial
{
    double ratio, level, decay;
};

/** Adds a decaying sine whose frequency follows `hzAt(t)`; `delay` shifts its start. */
template <typename FrequencyFn>
void addSweptPartial (std::vector<double>& out, double sampleRate, FrequencyFn hzAt,
                      double level, double attack, double decay, double delay = 0.0, double phase = 0.0)
{
    const auto first = (size_t) std::max (0.0, std::ceil (delay * sampleRate));

    for (auto n = first; n < out.size(); ++n)
    {
        const auto t = (double) n / sampleRate - delay;
        out[n] += level * strike (t, attack, decay) * std::sin (phase);
        phase += twoPi * hzAt (t) / sampleRate;
    }
}

/** Adds `level` times filtered white noise shaped by `strike(t, attack, decay)`. */
void addNoiseBurst (std::vector<double>& out, double sampleRate, Noise& noise, Biquad shape,
                    double level, double attack, double decay, double delay = 0.0);

/** Prepares one channel for writing: removes DC, fades in over `fadeInSeconds`, fades out over
    the last `fadeOutFraction` of the frames so that the final frames are silent. */
void finishChannel (std::vector<double>& samples, double sampleRate, double fadeInSeconds, double fadeOutFraction);

/** Scales so that the largest magnitude is `peakDb` dBFS. */
void normalise (std::vector<double>& samples, double peakDb);

} // namespace resgen::dsp
