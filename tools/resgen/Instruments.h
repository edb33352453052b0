#pragma once

#include "Dsp.h"

#include <vector>

/* The synthesis of the recordings, one function per instrument family. Each renders one
   channel; a stereo recording renders each channel as its own take (another seed, a hair of
   detune, a fraction of a millisecond of delay), which gives the slight left/right difference
   of a pair of microphones. */
namespace resgen
{

/** What differs between the channels of one recording. */
struct Take
{
    juce::int64 seed = 1;
    double detune = 1.0;    // frequency factor
    double delay = 0.0;     // seconds
};

/** A struck drum head: fundamental with a pitch drop, head modes, the beater's thump and click. */
struct MembraneSound
{
    double startHz, endHz, glideTime;   // the pitch falls exponentially from start to end
    double attack, decay;               // of the fundamental, seconds
    std::vector<dsp::Partial> modes;    // ratios to the fundamental, following its glide
    double thumpLevel, thumpHz, thumpDecay;               // low-passed noise
    double crackLevel, crackHz, crackQ, crackDecay;       // band-passed noise: stick or beater
    double drive;                                         // soft saturation, 0 for none
};

/** A frame drum with jingles: a membrane, a slap and the jingles' metallic rattle. */
struct FrameDrumSound
{
    MembraneSound head;
    double jingleLevel;
    int jingleHits;             // the jingles rattle against the frame a few times
    double jingleSpacing;       // seconds between rattles
    double jingleDecay;
    double jingleLowHz, jingleHighHz;
};

/** Beads in a shell: grainy band-limited noise with a defined attack. */
struct ShakerSound
{
    double swellTime;           // the beads slide before the hit
    double attack, decay;       // of the hit against the shell
    double lowHz, highHz;
    double grainsPerSecond;
};

/** The friction drum's voice: a bowed, gliding pitch through two vocal resonances. */
struct CuicaSound
{
    double startHz, peakHz, endHz, peakTime;   // the glide: up to the peak, then back a little
    double attack, release;
    double formantHz1, formantHz2;
    double rolloff;                            // harmonic k has level 1 / k^rolloff
    double frictionNoise;
};

/** A cymbal: a bank of inharmonic partials and a noise wash, brighter at the start. */
struct CymbalSound
{
    int partials;
    double lowHz, highHz;
    double decayAt1k;           // decay of a partial at 1 kHz; higher ones die sooner
    double washLevel, washHz, washDecay;
    double hitLevel, hitDecay;  // the stick's first burst
};

/** A bell stroke: inharmonic partials and the stick's click. */
struct BellSound
{
    double fundamental;
    std::vector<dsp::Partial> partials;
    double clickLevel, clickHz, clickDecay;
};

void render (const MembraneSound&, std::vector<double>& out, double sampleRate, const Take&);
void render (const FrameDrumSound&, std::vector<double>& out, double sampleRate, const Take&);
void render (const ShakerSound&, std::vector<double>& out, double sampleRate, const Take&);
void render (const CuicaSound&, std::vector<double>& out, double sampleRate, const Take&);
void render (const CymbalSound&, std::vector<double>& out, double sampleRate, const Take&);
void render (const BellSound&, std::vector<double>& out, double sampleRate, const Take&);

} // namespace resgen
