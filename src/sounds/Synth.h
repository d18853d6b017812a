#pragma once
// The small synthesiser the sound effects are made with: oscillators whose pitch can
// move from sample to sample, envelopes, noise, filters and a finishing pass that makes
// every clip safe to play (no DC, silent ends, a fixed peak).
//
// Signals are float samples at kSampleRate, nominally in [-1, 1], built in a Track and
// turned into 16-bit PCM at the end. Nothing here is random in the game's sense: the noise
// has its own seeded generator so making a sound never moves the game's random state, and
// the same code always gives the same samples.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sounds {

inline constexpr int kSampleRate = 44100;
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kTwoPi = 2 * kPi;

// Interleaved signed 16-bit samples.
struct Pcm {
  int sampleRate = kSampleRate;
  int channels = 1;
  std::vector<int16_t> samples;

  size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
  float seconds() const { return float(frames()) / float(sampleRate); }
};

// Samples for a duration, rounded to the nearest sample.
size_t SamplesFor(float seconds);
// The time of sample i.
inline float TimeOf(size_t i) { return float(i) / float(kSampleRate); }

// A phase accumulator: call Next with the current frequency once per sample, so pitch
// sweeps stay continuous (no jumps in phase, hence no clicks).
class Osc {
 public:
  enum class Wave { Sine, Triangle, Square, Saw };
  explicit Osc(Wave w = Wave::Sine, float phase = 0) : wave_(w), phase_(phase) {}
  float Next(float hz);

 private:
  Wave wave_;
  float phase_;  // 0..1
};

// White noise in [-1, 1] from its own seed.
class Noise {
 public:
  explicit Noise(uint32_t seed = 1) : state_(seed ? seed : 1) {}
  float Next();
  float Uniform();  // [0, 1)

 private:
  uint32_t state_;
};

// A second-order filter (transposed direct form II). The Set functions can be called
// every sample to sweep the cutoff.
class Biquad {
 public:
  void LowPass(float hz, float q = 0.7071f);
  void HighPass(float hz, float q = 0.7071f);
  void BandPass(float hz, float q = 1.f);  // unity gain at the centre
  float Process(float x);

 private:
  void Set(float b0, float b1, float b2, float a0, float a1, float a2);
  float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  float z1_ = 0, z2_ = 0;
};

// Envelope shapes, each 0..1 at time t (seconds).
// A smooth rise over `attack`, then an exponential fall with time constant `decay`.
float Perc(float t, float attack, float decay);
// Rise over attack, hold at 1, then a smooth fall over release ending at `length`.
float Gate(float t, float attack, float release, float length);
// sin^2 bump over [0, length], peaking at `peakAt` (fraction of length).
float Swell(float t, float length, float peakAt = 0.5f);
float SmoothStep(float x);  // clamped to 0..1
// Exponential glide from a to b with time constant tau.
float Glide(float t, float a, float b, float tau);
// Frequency of a note in equal temperament, A4 = 440 Hz, semitones from A4.
float Note(float semitonesFromA4);

// A mono signal being built.
class Track {
 public:
  explicit Track(float seconds) : s_(SamplesFor(seconds), 0.f) {}
  size_t size() const { return s_.size(); }
  float seconds() const { return float(s_.size()) / float(kSampleRate); }
  float& operator[](size_t i) { return s_[i]; }
  float operator[](size_t i) const { return s_[i]; }
  const std::vector<float>& samples() const { return s_; }

  // Adds `other` starting at `atSeconds` (what runs past the end is cut), times gain.
  void Mix(const Track& other, float atSeconds = 0, float gain = 1);
  // Soft saturation (tanh) with the given drive, keeping small signals unchanged in level.
  void Saturate(float drive);
  // A short, sparse feedback echo that thickens bells and sparkles.
  void Echo(float delaySeconds, float feedback, float wet);

  // Finishing pass, in this order: a DC-blocking high-pass at 20 Hz, fades at both ends
  // (raised cosine, so the clip starts and stops at zero), then scaling to `peak`.
  void Finish(float peak, float fadeIn = 0.002f, float fadeOut = 0.008f);
  float Peak() const;
  Pcm ToPcm() const;

 private:
  std::vector<float> s_;
};

// A RIFF/WAVE file (16-bit PCM) in memory.
std::vector<uint8_t> ToWav(const Pcm& pcm);

}  // namespace sounds
