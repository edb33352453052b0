/*
 * Implements the generator's signal blocks: cookbook biquads built from one shared pole design, a
 * raised-cosine-then-exponential envelope, filtered noise bursts, and whole-channel clean-up and
 * scaling. Each Biquad holds its own past two inputs and outputs, so one copy filters one stream
 * in order.
 */
#include "Dsp.h"

namespace resgen::dsp
{
/** The cookbook's designs share their poles; only the zeros differ. */
struct Biquad::Design
{
    double cosw0, alpha;

    Design (double sampleRate, double hz, double q)
    {
        // For example, 1 kHz at 48 kHz gives w0 ≈ 0.131 radians per sample.
        const auto w0 = twoPi * hz / sampleRate;
        cosw0 = std::cos (w0);
        alpha = std::sin (w0) / (2.0 * q);
    }
};

Biquad Biquad::withZeros (const Design& d, double b0, double b1, double b2)
{
    // Dividing every coefficient by a0 lets process assume a leading coefficient of 1.
    const auto a0 = 1.0 + d.alpha;
    Biquad f;
    f.b0 = b0 / a0;
    f.b1 = b1 / a0;
    f.b2 = b2 / a0;
    f.a1 = -2.0 * d.cosw0 / a0;
    f.a2 = (1.0 - d.alpha) / a0;
    return f;
}

Biquad Biquad::lowPass (double sampleRate, double hz, double q)
{
    const Design d (sampleRate, hz, q);
    // At DC the zeros sum to 2(1 − cosw0), and so do the poles (1 + α − 2cosw0 + 1 − α), so the
    // gain there is exactly 1.
    return withZeros (d, (1.0 - d.cosw0) * 0.5, 1.0 - d.cosw0, (1.0 - d.cosw0) * 0.5);
}

Biquad Biquad::highPass (double sampleRate, double hz, double q)
{
    const Design d (sampleRate, hz, q);
    // The zeros sum to 0, so DC is removed entirely.
    return withZeros (d, (1.0 + d.cosw0) * 0.5, -(1.0 + d.cosw0), (1.0 + d.cosw0) * 0.5);
}

Biquad Biquad::bandPass (double sampleRate, double hz, double q)
{
    const Design d (sampleRate, hz, q);
    // Zeros of ±alpha over a0 = 1 + alpha give 0 dB at the centre and nothing at DC.
    return withZeros (d, d.alpha, 0.0, -d.alpha);
}

double Biquad::process (double x)
{
    const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // Histories shift oldest first, so x1 is copied out before it is overwritten.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

void Biquad::processAll (std::vector<double>& samples)
{
    for (auto& s : samples)
        s = process (s);
}

double strike (double t, double attack, double decay)
{
    if (t < 0.0)
        return 0.0;

    // At t = attack the rise reaches 1 and the fall starts at exp(0) = 1, so the halves meet; an
    // attack of 0 skips the rise.
    if (t < attack)
        return 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * t / attack);

    return std::exp (-(t - attack) / decay);
}

double smoothStep (double x)
{
    x = juce::jlimit (0.0, 1.0, x);
    // For example, 0.25 maps to 0.15625 and 0.5 stays 0.5.
    return x * x * (3.0 - 2.0 * x);
}

void addNoiseBurst (std::vector<double>& out, double sampleRate, Noise& noise, Biquad shape,
                    double level, double attack, double decay, double delay)
{
    for (size_t n = 0; n < out.size(); ++n)
    {
        const auto t = (double) n / sampleRate - delay;
        // The filter is fed zeros before the delay, and noise is drawn only from the burst's
        // start; shape is a copy, so the caller's filter is untouched.
        const auto filtered = shape.process (t >= 0.0 ? noise.next() : 0.0);
        out[n] += level * strike (t, attack, decay) * filtered;
    }
}

void finishChannel (std::vector<double>& samples, double sampleRate, double fadeInSeconds, double fadeOutFraction)
{
    // Two passes of a 20 Hz high-pass leave no measurable DC and keep the lows of the drums.
    for (int pass = 0; pass < 2; ++pass)
        Biquad::highPass (sampleRate, 20.0).processAll (samples);

    const auto frames = samples.size();
    // For example, 48000 frames with a fraction of 0.1 give a 480-frame silent tail and a fade-out
    // over frames 42720 to 47520.
    const auto fadeIn = std::max<size_t> (2, (size_t) (fadeInSeconds * sampleRate));
    const auto silentTail = std::max<size_t> (16, frames / 100);
    const auto fadeOut = (size_t) ((double) frames * fadeOutFraction);
    const auto fadeOutEnd = frames - silentTail;
    const auto fadeOutStart = fadeOutEnd - fadeOut;

    for (size_t n = 0; n < frames; ++n)
    {
        auto gain = 1.0;

        if (n < fadeIn)
            gain *= 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * (double) n / (double) fadeIn);

        // The fade-out multiplies any fade-in still running, but the tail is forced to zero.
        if (n >= fadeOutEnd)
            gain = 0.0;
        else if (n >= fadeOutStart)
            gain *= 0.5 + 0.5 * std::cos (juce::MathConstants<double>::pi * (double) (n - fadeOutStart) / (double) fadeOut);

        samples[n] *= gain;
    }
}

void normalise (std::vector<double>& samples, double peakDb)
{
    auto peak = 0.0;

    for (auto s : samples)
        peak = std::max (peak, std::abs (s));

    // An empty or all-zero channel is left as it is, which avoids dividing by zero.
    if (peak <= 0.0)
        return;

    // For example, a peakDb of −1 scales the measured peak to about 0.891.
    const auto gain = std::pow (10.0, peakDb / 20.0) / peak;

    for (auto& s : samples)
        s *= gain;
}

} // namespace resgen::dsp
