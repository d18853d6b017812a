/*
 * Builds audio sample by sample and packs it as 16-bit PCM or a WAV image. Osc and Noise produce
 * raw samples, Biquad filters them, and the envelope functions turn a time in seconds into a gain.
 * Mix, Saturate and Echo then work on a whole Track, Finish settles its ends and peak, and ToPcm
 * comes last because it clips whatever is beyond full scale. Osc, Noise and Biquad carry state
 * from call to call, so their output depends on the number and order of calls.
 */
#include "sounds/Synth.h"

#include <algorithm>
#include <cmath>

namespace sounds {

size_t SamplesFor(float seconds) { return seconds > 0 ? size_t(std::lround(double(seconds) * kSampleRate)) : 0; }

// ---- Oscillator --------------------------------------------------------------------------

namespace {
// Band-limited step correction: smooths the jump of a square or saw over one sample on
// each side, which keeps high notes from aliasing into a harsh buzz.
float PolyBlep(float t, float dt) {
  // Just after the jump the correction runs from -1 at t = 0 to 0 at t = dt. A square at phase 0
  // therefore gives 1 - 1 = 0, the middle of its jump. With dt = 0 neither branch is taken, so
  // nothing divides by zero.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.f;
  }
  if (t > 1.f - dt) {
    t = (t - 1.f) / dt;
    return t * t + t + t + 1.f;
  }
  return 0.f;
}
}  // namespace

float Osc::Next(float hz) {
  // The 0.5 ceiling means a single subtraction is enough to wrap the phase below; a negative
  // frequency just holds the phase still.
  const float dt = std::clamp(hz / float(kSampleRate), 0.f, 0.5f);
  float out = 0;
  switch (wave_) {
    case Wave::Sine: out = std::sin(kTwoPi * phase_); break;
    case Wave::Triangle: out = 1.f - 4.f * std::fabs(phase_ - 0.5f); break;
    case Wave::Square: {
      out = phase_ < 0.5f ? 1.f : -1.f;
      out += PolyBlep(phase_, dt);
      // The falling edge at phase 0.5 is moved to 0 so the same correction fits it, subtracted
      // because this jump goes down.
      float shifted = phase_ + 0.5f;
      if (shifted >= 1.f) shifted -= 1.f;
      out -= PolyBlep(shifted, dt);
      break;
    }
    case Wave::Saw: out = 2.f * phase_ - 1.f - PolyBlep(phase_, dt); break;
  }
  phase_ += dt;
  if (phase_ >= 1.f) phase_ -= 1.f;
  return out;
}

// ---- Noise -------------------------------------------------------------------------------

float Noise::Uniform() {
  // xorshift32
  state_ ^= state_ << 13;
  // The shifts never turn a non-zero state into zero, which is why the constructor replaces a zero
  // seed: zero would stay zero for good.
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // The top 24 bits fit a float exactly, so the largest result is just below 1 and cannot round up
  // to it.
  return float(state_ >> 8) / float(1u << 24);
}

float Noise::Next() { return Uniform() * 2.f - 1.f; }

// ---- Biquad (coefficients after the usual audio-EQ formulas) --------------------------------

void Biquad::Set(float b0, float b1, float b2, float a0, float a1, float a2) {
  // Dividing by a0 here saves Process the work on every sample. z1_ and z2_ are left alone, so a
  // cutoff sweep carries on from the running signal.
  b0_ = b0 / a0;
  b1_ = b1 / a0;
  b2_ = b2 / a0;
  a1_ = a1 / a0;
  a2_ = a2 / a0;
}

namespace {
struct Coef {
  float cosw, alpha;
};
Coef CoefFor(float hz, float q) {
  // The range is 10 Hz to 19845 Hz, below half the sample rate, which keeps the sine positive and
  // so a0 = 1 + alpha above zero.
  hz = std::clamp(hz, 10.f, float(kSampleRate) * 0.45f);
  const float w = kTwoPi * hz / float(kSampleRate);
  return {std::cos(w), std::sin(w) / (2.f * std::max(q, 0.05f))};
}
}  // namespace

void Biquad::LowPass(float hz, float q) {
  const Coef c = CoefFor(hz, q);
  Set((1 - c.cosw) / 2, 1 - c.cosw, (1 - c.cosw) / 2, 1 + c.alpha, -2 * c.cosw, 1 - c.alpha);
}

void Biquad::HighPass(float hz, float q) {
  const Coef c = CoefFor(hz, q);
  Set((1 + c.cosw) / 2, -(1 + c.cosw), (1 + c.cosw) / 2, 1 + c.alpha, -2 * c.cosw, 1 - c.alpha);
}

void Biquad::BandPass(float hz, float q) {
  const Coef c = CoefFor(hz, q);
  Set(c.alpha, 0, -c.alpha, 1 + c.alpha, -2 * c.cosw, 1 - c.alpha);
}

float Biquad::Process(float x) {
  const float y = b0_ * x + z1_;
  // z1_ must be updated first, since it needs the z2_ of the previous sample.
  z1_ = b1_ * x - a1_ * y + z2_;
  z2_ = b2_ * x - a2_ * y;
  return y;
}

// ---- Envelopes ---------------------------------------------------------------------------

float SmoothStep(float x) {
  x = std::clamp(x, 0.f, 1.f);
  return x * x * (3.f - 2.f * x);
}

float Perc(float t, float attack, float decay) {
  if (t < 0) return 0;
  // Both parts give 1 at t = attack, so they join without a step. With no attack the envelope
  // starts at 1.
  if (attack > 0 && t < attack) return SmoothStep(t / attack);
  return std::exp(-(t - attack) / std::max(decay, 1e-4f));
}

float Gate(float t, float attack, float release, float length) {
  if (t < 0 || t > length) return 0;
  // Rise and fall are multiplied, so when attack and release overlap the gate stays below 1 there.
  float g = attack > 0 ? SmoothStep(t / attack) : 1.f;
  if (release > 0) g *= SmoothStep((length - t) / release);
  return g;
}

float Swell(float t, float length, float peakAt) {
  if (t <= 0 || t >= length) return 0;
  const float x = t / length;
  const float p = std::clamp(peakAt, 0.05f, 0.95f);
  // Each side of the peak is stretched to half of the sine's arc. With length 2 and peakAt 0.25, t
  // = 0.5 gives x = 0.25 and u = 0.5, where the sine is 1.
  const float u = x < p ? 0.5f * x / p : 0.5f + 0.5f * (x - p) / (1.f - p);
  const float s = std::sin(kPi * u);
  return s * s;
}

float Glide(float t, float a, float b, float tau) { return b + (a - b) * std::exp(-std::max(t, 0.f) / std::max(tau, 1e-4f)); }

float Note(float semitonesFromA4) { return 440.f * std::pow(2.f, semitonesFromA4 / 12.f); }

// ---- Track -------------------------------------------------------------------------------

void Track::Mix(const Track& other, float atSeconds, float gain) {
  // A negative start becomes 0, so the other track is then mixed from its beginning, not cut at
  // the front.
  const size_t at = SamplesFor(atSeconds);
  for (size_t i = 0; i < other.size() && at + i < s_.size(); ++i) s_[at + i] += other[i] * gain;
}

void Track::Saturate(float drive) {
  if (drive <= 0) return;
  // The scaling maps an input of 1 back to 1. Quieter samples are raised: at drive 2, 0.1 comes
  // out near 0.2.
  const float norm = 1.f / std::tanh(drive);
  for (float& x : s_) x = std::tanh(x * drive) * norm;
}

void Track::Echo(float delaySeconds, float feedback, float wet) {
  const size_t d = std::max<size_t>(1, SamplesFor(delaySeconds));
  std::vector<float> line(s_.size(), 0.f);
  // The echoes build up in their own buffer while s_ is still dry. With feedback 0.5 a single 1
  // returns as 0.5 after d samples and 0.25 after 2d; d is at least 1 so that line[i - d] is
  // already final.
  for (size_t i = d; i < s_.size(); ++i) line[i] = (s_[i - d] + line[i - d]) * feedback;
  for (size_t i = 0; i < s_.size(); ++i) s_[i] += line[i] * wet;
}

float Track::Peak() const {
  float p = 0;
  for (float x : s_) p = std::max(p, std::fabs(x));
  return p;
}

void Track::Finish(float peak, float fadeIn, float fadeOut) {
  if (s_.empty()) return;
  // DC blocker: y[n] = x[n] - x[n-1] + r * y[n-1], about 20 Hz at 44.1 kHz.
  constexpr float r = 0.99715f;
  float px = 0, py = 0;
  for (float& x : s_) {
    const float y = x - px + r * py;
    px = x;
    py = y;
    x = y;
  }
  // What the blocker leaves of a slow offset is taken out exactly.
  double sum = 0;
  for (float x : s_) sum += x;
  const float mean = float(sum / double(s_.size()));
  for (float& x : s_) x -= mean;

  // Capping each fade at half the track keeps the two from overlapping, and the minimum of one
  // sample silences the end even for a fade of 0. The fades follow the mean removal because
  // shifting the signal afterwards would lift the ends off zero.
  const size_t in = std::min(s_.size() / 2, std::max<size_t>(1, SamplesFor(fadeIn)));
  const size_t out = std::min(s_.size() / 2, std::max<size_t>(1, SamplesFor(fadeOut)));
  for (size_t i = 0; i < in; ++i) s_[i] *= 0.5f - 0.5f * std::cos(kPi * float(i) / float(in));
  for (size_t i = 0; i < out; ++i) s_[s_.size() - 1 - i] *= 0.5f - 0.5f * std::cos(kPi * float(i) / float(out));

  const float p = Peak();
  // A silent track is left as it is, as there is no peak to scale from.
  if (p > 1e-9f) {
    const float g = peak / p;
    for (float& x : s_) x *= g;
  }
}

Pcm Track::ToPcm() const {
  Pcm pcm;
  pcm.samples.reserve(s_.size());
  // Clamping first keeps the value within int16_t; -1 becomes -32767, so both signs scale alike.
  for (float x : s_) pcm.samples.push_back(int16_t(std::lround(std::clamp(x, -1.f, 1.f) * 32767.f)));
  return pcm;
}

// ---- WAV ---------------------------------------------------------------------------------

namespace {
// Little-endian fields written in place.
void Put(std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
// The array type accepts only four-character literals, and their terminating zero is not written.
void PutTag(std::vector<uint8_t>& b, size_t at, const char (&tag)[5]) {
  for (size_t i = 0; i < 4; ++i) b[at + i] = uint8_t(tag[i]);
}
}  // namespace

std::vector<uint8_t> ToWav(const Pcm& pcm) {
  const uint32_t dataBytes = uint32_t(pcm.samples.size() * 2);
  const uint32_t channels = uint32_t(std::max(pcm.channels, 1));
  const uint32_t rate = uint32_t(pcm.sampleRate);
  std::vector<uint8_t> b(44 + size_t(dataBytes));
  PutTag(b, 0, "RIFF");
  // The RIFF size leaves out the first 8 bytes of the file, hence 44 - 8 = 36 plus the data. One
  // second of mono at 44100 Hz gives 88200 + 36 = 88236.
  Put(b, 4, 36 + dataBytes, 4);
  PutTag(b, 8, "WAVE");
  PutTag(b, 12, "fmt ");
  Put(b, 16, 16, 4);                  // size of the format block
  Put(b, 20, 1, 2);                   // integer PCM
  Put(b, 22, channels, 2);
  Put(b, 24, rate, 4);
  Put(b, 28, rate * channels * 2, 4); // bytes per second
  Put(b, 32, channels * 2, 2);        // bytes per frame
  Put(b, 34, 16, 2);                  // bits per sample
  PutTag(b, 36, "data");
  Put(b, 40, dataBytes, 4);
  for (size_t i = 0; i < pcm.samples.size(); ++i) Put(b, 44 + 2 * i, uint16_t(pcm.samples[i]), 2);
  return b;
}

}  // namespace sounds
