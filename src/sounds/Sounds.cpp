#include "sounds/Sounds.h"

#include "platform/Audio.h"
#include "platform/BuildCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace sounds {

namespace {

using Wave = Osc::Wave;

// ---- Voices ------------------------------------------------------------------------------

// A frequency-modulated bell: a sine carrier bent by a sine at `ratio` times its pitch; the
// bending dies away faster than the tone, so the strike is bright and the tail pure.
Track Bell(float len, float hz, float decay, float ratio = 3.5f, float index = 2.f, float indexDecay = 0.04f) {
  Track t(len);
  double pc = 0, pm = 0;
  const double dc = 2.0 * double(kPi) * hz / kSampleRate, dm = dc * ratio;
  for (size_t i = 0; i < t.size(); ++i) {
    const float x = TimeOf(i);
    const float idx = index * std::exp(-x / indexDecay);
    t[i] = float(std::sin(pc + idx * std::sin(pm))) * Perc(x, 0.002f, decay);
    pc = std::fmod(pc + dc, 2.0 * double(kPi));
    pm = std::fmod(pm + dm, 2.0 * double(kPi));
  }
  return t;
}

// A plucked, slightly chorused tone made of a few harmonics.
Track Pluck(float len, float hz, float attack, float decay) {
  Track t(len);
  Osc a[4], b[4];
  const float amp[4] = {1.f, 0.45f, 0.2f, 0.1f};
  const float detune = 1.0017f;  // about 3 cents
  for (size_t i = 0; i < t.size(); ++i) {
    const float x = TimeOf(i);
    float s = 0;
    for (int h = 0; h < 4; ++h) {
      const float f = hz * float(h + 1);
      // Upper harmonics die first, as on a struck string.
      const float e = std::exp(-x * float(h) * 4.f);
      s += amp[h] * e * 0.5f * (a[h].Next(f * detune) + b[h].Next(f / detune));
    }
    t[i] = s * Perc(x, attack, decay);
  }
  return t;
}

// A struck metal coin: slightly inharmonic partials.
Track Coin(float len, float hz, float decay) {
  Track t(len);
  const float ratio[4] = {1.f, 2.f, 3.01f, 4.16f};
  const float amp[4] = {1.f, 0.5f, 0.3f, 0.15f};
  Osc o[4];
  for (size_t i = 0; i < t.size(); ++i) {
    const float x = TimeOf(i);
    float s = 0;
    for (int p = 0; p < 4; ++p) s += amp[p] * o[p].Next(hz * ratio[p]) * std::exp(-x * float(p) * 6.f);
    t[i] = s * Perc(x, 0.001f, decay);
  }
  return t;
}

// A low boom: a falling sine for the body, low-passed noise whose cutoff falls for the
// rumble, and a short band of noise for the crack at the start.
Track Boom(float len, float f0, float f1, float bodyDecay, float rumbleDecay, uint32_t seed) {
  Track t(len);
  Osc body;
  Noise n(seed);
  Biquad rumble, crack;
  crack.BandPass(1800.f, 0.7f);
  for (size_t i = 0; i < t.size(); ++i) {
    const float x = TimeOf(i);
    rumble.LowPass(Glide(x, 3500.f, 160.f, 0.09f), 0.9f);
    const float w = n.Next();
    t[i] = body.Next(Glide(x, f0, f1, 0.12f)) * Perc(x, 0.003f, bodyDecay) +
           0.9f * rumble.Process(w) * Perc(x, 0.002f, rumbleDecay) +
           0.8f * crack.Process(w) * Perc(x, 0.0005f, 0.015f);
  }
  return t;
}

// A short grain of filtered noise with a smooth bump of an envelope.
void Grain(Track& t, Noise& n, float at, float len, float hz, float q, float gain) {
  Biquad f;
  f.BandPass(hz, q);
  const size_t from = SamplesFor(at);
  const size_t count = SamplesFor(len);
  for (size_t i = 0; i < count && from + i < t.size(); ++i) t[from + i] += gain * f.Process(n.Next()) * Swell(TimeOf(i), len, 0.3f);
}

// ---- The clips ---------------------------------------------------------------------------

// An item landing: a soft, quickly falling "bloop".
Track Drop(float len) {
  Track t(len);
  Osc body, over(Wave::Triangle);
  Noise n(11);
  Biquad lp;
  lp.LowPass(1800.f);
  for (size_t i = 0; i < t.size(); ++i) {
    const float x = TimeOf(i);
    const float f = Glide(x, 560.f, 190.f, 0.028f);
    t[i] = body.Next(f) * Perc(x, 0.002f, 0.045f) + 0.25f * over.Next(2.f * f) * Perc(x, 0.001f, 0.02f) +
           0.2f * lp.Process(n.Next()) * Perc(x, 0.0005f, 0.006f);
  }
  t.Finish(0.5f, 0.001f, 0.02f);
  return t;
}

// Items popping: a glassy bell with a little bubble under it; three pitches of a major
// chord so runs of destroys sound like a tune rather than a repeat.
Track Destroy(float len, float semis, uint32_t seed) {
  const float f = Note(semis);
  Track t = Bell(len, f, 0.085f, 2.f, 1.5f, 0.04f);
  Osc octave, bubble;
  Noise n(seed);
  Biquad pop;
  pop.BandPass(2500.f, 0.8f);
  for (size_t i = 0; i < t.size(); ++i) {
    const float x = TimeOf(i);
    t[i] += 0.35f * octave.Next(2.01f * f) * Perc(x, 0.001f, 0.04f) +
            0.6f * pop.Process(n.Next()) * Perc(x, 0.0008f, 0.012f) +
            0.4f * bubble.Next(Glide(x, 0.75f * f, 0.5f * f, 0.02f)) * Perc(x, 0.001f, 0.03f);
  }
  t.Finish(0.5f);
  return t;
}

// A swap that matched nothing and goes back: two dull falling notes.
Track WrongMatch(float len) {
  Track t(len);
  Osc sq(Wave::Square);
  Biquad lp;
  lp.LowPass(1400.f, 0.8f);
  const float split = 0.15f;
  for (size_t i = 0; i < t.size(); ++i) {
    const float x = TimeOf(i);
    float f, e;
    if (x < split) {
      f = Note(-6);
      e = Gate(x, 0.005f, 0.03f, split);
    } else {
      f = Note(-11) * (1.f - 0.03f * SmoothStep((x - split) / (len - split)));
      e = Gate(x - split, 0.005f, 0.08f, len - split);
    }
    t[i] = lp.Process(sq.Next(f)) * e;
  }
  t.Finish(0.3f);
  return t;
}

// A striped item firing its line: a falling zap over a whoosh and a thump.
Track StrippedExplosion(float len) {
  Track t(len);
  Osc saw(Wave::Saw), thump;
  Noise n(23);
  Biquad lp, bp;
  for (size_t i = 0; i < t.size(); ++i) {
    const float x = TimeOf(i);
    lp.LowPass(Glide(x, 6000.f, 800.f, 0.12f));
    bp.BandPass(Glide(x, 5000.f, 600.f, 0.15f), 1.2f);
    t[i] = 0.6f * lp.Process(saw.Next(Glide(x, 2400.f, 160.f, 0.09f))) * Perc(x, 0.002f, 0.13f) +
           0.9f * bp.Process(n.Next()) * Swell(x, 0.5f, 0.15f) +
           0.7f * thump.Next(Glide(x, 150.f, 55.f, 0.05f)) * Perc(x, 0.001f, 0.08f);
  }
  t.Saturate(1.5f);
  t.Finish(0.6f, 0.002f, 0.04f);
  return t;
}

// The colour bomb: a shimmering major chord opening up over a boom and a rising sweep.
Track ColorBombExpl(float len) {
  Track t(len);
  const float chord[6] = {3, 7, 10, 15, 19, 22};
  Osc partial[6], boom, sweep(Wave::Saw);
  Noise n(31);
  Biquad hp, lp;
  hp.HighPass(5000.f);
  lp.LowPass(3000.f);
  for (size_t i = 0; i < t.size(); ++i) {
    const float x = TimeOf(i);
    const float vib = 1.f + 0.012f * std::sin(kTwoPi * 7.f * x);
    float s = 0;
    for (int k = 0; k < 6; ++k) s += partial[k].Next(Note(chord[k]) * vib) * Perc(x - 0.03f * float(k), 0.01f, 0.3f);
    const float trem = 0.5f + 0.5f * std::sin(kTwoPi * 23.f * x);
    t[i] = 0.22f * s + 0.35f * hp.Process(n.Next()) * trem * trem * Perc(x, 0.01f, 0.25f) +
           0.8f * boom.Next(Glide(x, 120.f, 45.f, 0.08f)) * Perc(x, 0.002f, 0.18f) +
           0.15f * lp.Process(sweep.Next(Glide(x, 200.f, 1600.f, 0.25f))) * Swell(x, 0.6f, 0.3f);
  }
  t.Echo(0.07f, 0.35f, 0.5f);
  t.Finish(0.62f, 0.002f, 0.05f);
  return t;
}

// A bomb going off.
Track Explosion(float len) {
  Track t = Boom(len, 95.f, 36.f, 0.25f, 0.2f, 41);
  t.Saturate(2.f);
  t.Finish(0.7f, 0.001f, 0.06f);
  return t;
}

// A bigger blast (bombs set off together): two booms and a tail of crackle.
Track Explosion2(float len) {
  Track t = Boom(len, 120.f, 40.f, 0.22f, 0.2f, 43);
  t.Mix(Boom(len - 0.11f, 80.f, 30.f, 0.3f, 0.28f, 47), 0.11f, 0.7f);
  Noise n(53);
  for (int k = 0; k < 14; ++k) {
    const float at = 0.05f + 0.55f * n.Uniform();
    Grain(t, n, at, 0.004f + 0.006f * n.Uniform(), 2000.f + 3000.f * n.Uniform(), 2.f,
          0.5f * std::exp(-at / 0.3f));
  }
  t.Saturate(2.f);
  t.Finish(0.7f, 0.001f, 0.08f);
  return t;
}

// Level complete: a rising arpeggio that lands on the full chord with a bell on top.
Track Complete(float len) {
  Track t(len);
  const float arp[4] = {3, 7, 10, 15};
  for (int k = 0; k < 4; ++k) t.Mix(Pluck(0.5f, Note(arp[k]), 0.004f, 0.22f), 0.11f * float(k), 0.5f);
  const float chordAt = 0.46f;
  for (float s : arp) t.Mix(Pluck(len - chordAt, Note(s), 0.01f, 0.5f), chordAt, 0.3f);
  t.Mix(Bell(len - chordAt, Note(27), 0.3f), chordAt, 0.3f);
  t.Echo(0.09f, 0.3f, 0.35f);
  t.Finish(0.65f, 0.002f, 0.12f);
  return t;
}

// The complete menu opens: a bright upward flourish that rings out on the tonic.
Track CompleteMenu(float len) {
  Track t(len);
  const float run[3] = {10, 15, 19};
  for (int k = 0; k < 3; ++k) t.Mix(Pluck(0.4f, Note(run[k]), 0.003f, 0.18f), 0.08f * float(k), 0.45f);
  const float ringAt = 0.26f;
  t.Mix(Bell(len - ringAt, Note(22), 0.35f), ringAt, 0.4f);
  t.Mix(Pluck(len - ringAt, Note(15), 0.01f, 0.45f), ringAt, 0.25f);
  t.Echo(0.07f, 0.25f, 0.3f);
  t.Finish(0.6f, 0.002f, 0.1f);
  return t;
}

// No possible move left (the board is about to be mixed): two soft falling chimes and a
// breath of air.
Track NoMatch(float len) {
  Track t(len);
  t.Mix(Pluck(0.45f, Note(10), 0.005f, 0.16f), 0.f, 0.6f);
  t.Mix(Pluck(len - 0.2f, Note(5), 0.005f, 0.2f), 0.2f, 0.6f);
  Noise n(61);
  Biquad bp;
  for (size_t i = 0; i < t.size(); ++i) {
    const float x = TimeOf(i);
    bp.BandPass(Glide(x, 3000.f, 800.f, 0.15f), 1.f);
    t[i] += 0.15f * bp.Process(n.Next()) * Swell(x, 0.4f, 0.5f);
  }
  t.Finish(0.45f, 0.002f, 0.06f);
  return t;
}

// The bomb booster: a charging whine, then the blast.
Track BoostBomb(float len) {
  Track t(len);
  Osc charge;
  const float chargeLen = 0.3f;
  for (size_t i = 0; i < t.size(); ++i) {
    const float x = TimeOf(i);
    const float trem = 0.7f + 0.3f * std::sin(kTwoPi * 30.f * x);
    t[i] = 0.35f * charge.Next(220.f + 700.f * SmoothStep(x / chargeLen)) * trem * Gate(x, 0.02f, 0.04f, chargeLen);
  }
  t.Mix(Boom(len - 0.28f, 110.f, 38.f, 0.22f, 0.18f, 67), 0.28f, 1.f);
  t.Saturate(1.5f);
  t.Finish(0.7f, 0.002f, 0.06f);
  return t;
}

// The colour-replace booster: a quick rising run of little bells with air around it.
Track BoostColorReplace(float len) {
  Track t(len);
  const float run[10] = {3, 5, 7, 10, 12, 15, 17, 19, 22, 24};
  for (int k = 0; k < 10; ++k) t.Mix(Bell(0.35f, Note(run[k]), 0.09f, 3.f, 1.2f), 0.045f * float(k), 0.35f);
  Noise n(71);
  Biquad hp;
  hp.HighPass(6000.f);
  for (size_t i = 0; i < t.size(); ++i) t[i] += 0.12f * hp.Process(n.Next()) * Swell(TimeOf(i), 0.7f, 0.4f);
  t.Echo(0.06f, 0.4f, 0.5f);
  t.Finish(0.6f, 0.002f, 0.08f);
  return t;
}

// A purchase: two coin strikes, the second higher and ringing.
Track Purchase(float len) {
  Track t(len);
  t.Mix(Coin(0.12f, Note(14), 0.05f), 0.f, 0.6f);
  t.Mix(Coin(len - 0.075f, Note(19), 0.2f), 0.075f, 0.6f);
  t.Echo(0.05f, 0.25f, 0.3f);
  t.Finish(0.55f, 0.001f, 0.05f);
  return t;
}

// A button: a short, soft tick.
Track Click(float len) {
  Track t(len);
  Osc tick, low;
  Noise n(83);
  Biquad bp;
  bp.BandPass(3500.f, 1.5f);
  for (size_t i = 0; i < t.size(); ++i) {
    const float x = TimeOf(i);
    t[i] = tick.Next(1700.f) * Perc(x, 0.0005f, 0.006f) + 0.5f * bp.Process(n.Next()) * Perc(x, 0.0003f, 0.003f) +
           0.3f * low.Next(400.f) * Perc(x, 0.001f, 0.01f);
  }
  t.Finish(0.4f, 0.0005f, 0.01f);
  return t;
}

// Out of moves or time: a drooping "wah wah wah waah".
Track TimeOut(float len) {
  Track t(len);
  struct Step { float at, semis, length; };
  const Step steps[4] = {{0.f, -2, 0.22f}, {0.25f, -3, 0.22f}, {0.5f, -4, 0.22f}, {0.75f, -5, len - 0.75f}};
  for (const Step& s : steps) {
    Track note(s.length);
    Osc saw(Wave::Saw), sq(Wave::Square);
    Biquad lp;
    const bool last = &s == &steps[3];
    for (size_t i = 0; i < note.size(); ++i) {
      const float x = TimeOf(i);
      const float vib = last ? 1.f + 0.015f * std::sin(kTwoPi * 5.5f * x) * SmoothStep(x / 0.15f) : 1.f;
      const float f = Note(s.semis) * vib;
      lp.LowPass(300.f + 2200.f * Swell(x, s.length, 0.35f), 1.4f);
      note[i] = lp.Process(0.6f * saw.Next(f) + 0.4f * sq.Next(f)) * Gate(x, 0.015f, 0.06f, s.length);
    }
    t.Mix(note, s.at);
  }
  t.Finish(0.5f, 0.002f, 0.05f);
  return t;
}

// A bonus (striped item or colour bomb) appearing: a bright rising chirp with sparkles.
Track AppearBonus(float len) {
  Track t(len);
  double pc = 0, pm = 0;
  const float chirpLen = 0.35f;
  Noise n(97);
  Biquad hp;
  hp.HighPass(7000.f);
  for (size_t i = 0; i < t.size(); ++i) {
    const float x = TimeOf(i);
    const float f = 500.f * std::pow(4.f, SmoothStep(x / 0.3f));
    t[i] = 0.6f * float(std::sin(pc + 0.8 * std::sin(pm))) * Gate(x, 0.01f, 0.12f, chirpLen) +
           0.1f * hp.Process(n.Next()) * Swell(x, 0.5f, 0.4f);
    pc = std::fmod(pc + 2.0 * double(kPi) * f / kSampleRate, 2.0 * double(kPi));
    pm = std::fmod(pm + 4.0 * double(kPi) * f / kSampleRate, 2.0 * double(kPi));
  }
  t.Mix(Bell(len - 0.2f, Note(31), 0.08f), 0.2f, 0.25f);
  t.Mix(Bell(len - 0.3f, Note(34), 0.08f), 0.3f, 0.2f);
  t.Echo(0.05f, 0.3f, 0.3f);
  t.Finish(0.5f, 0.002f, 0.06f);
  return t;
}

// A star earned: a clear ding, its octave, and a faint rising shimmer.
Track GetStar(float len) {
  Track t = Bell(len, Note(19), 0.28f, 3.5f, 2.5f, 0.03f);
  t.Mix(Bell(len, Note(31), 0.15f), 0.f, 0.35f);
  Osc shimmer;
  for (size_t i = 0; i < t.size(); ++i) {
    const float x = TimeOf(i);
    t[i] += 0.1f * shimmer.Next(Glide(x, 2000.f, 4000.f, 0.15f)) * Swell(x, 0.3f, 0.4f);
  }
  t.Echo(0.08f, 0.35f, 0.4f);
  t.Finish(0.6f, 0.002f, 0.1f);
  return t;
}

// A block on a square breaking: a crunch of noise grains over a dull thunk.
Track BlockDestroy(float len) {
  Track t(len);
  Noise n(101);
  Biquad bp;
  bp.BandPass(1400.f, 0.8f);
  Osc thunk;
  for (size_t i = 0; i < t.size(); ++i) {
    const float x = TimeOf(i);
    t[i] = 0.7f * bp.Process(n.Next()) * Perc(x, 0.001f, 0.05f) +
           0.7f * thunk.Next(Glide(x, 220.f, 90.f, 0.03f)) * Perc(x, 0.001f, 0.05f);
  }
  for (int k = 0; k < 6; ++k)
    Grain(t, n, 0.14f * n.Uniform(), 0.008f + 0.012f * n.Uniform(), 900.f + 2100.f * n.Uniform(), 1.5f,
          0.6f * (1.f - float(k) / 8.f));
  t.Saturate(1.3f);
  t.Finish(0.55f, 0.001f, 0.04f);
  return t;
}

// Two items swapping places: a short rising breath of air.
Track Swish(float len) {
  Track t(len);
  Noise n(107);
  Biquad bp, hp;
  hp.HighPass(2500.f);
  for (size_t i = 0; i < t.size(); ++i) {
    const float x = TimeOf(i);
    bp.BandPass(500.f * std::pow(7.f, SmoothStep(x / 0.2f)), 1.4f);
    const float w = n.Next();
    t[i] = (bp.Process(w) + 0.15f * hp.Process(w)) * Swell(x, len - 0.01f, 0.4f);
  }
  t.Finish(0.4f, 0.002f, 0.03f);
  return t;
}

// Moves or seconds running low: two quick, bright pings a fourth apart, the second a
// little louder, like a tap on the shoulder rather than an alarm.
Track LowLimit(float len) {
  Track t(len);
  t.Mix(Bell(0.22f, Note(17), 0.06f, 2.f, 1.2f), 0.f, 0.55f);
  t.Mix(Bell(len - 0.16f, Note(22), 0.09f, 2.f, 1.2f), 0.16f, 0.7f);
  Osc body(Wave::Triangle);
  for (size_t i = 0; i < t.size(); ++i) {
    const float x = TimeOf(i);
    t[i] += 0.12f * body.Next(Note(5)) * Gate(x, 0.01f, 0.08f, len * 0.8f);
  }
  t.Finish(0.5f, 0.002f, 0.04f);
  return t;
}

constexpr float kMusicPeak = 0.3f;

// The music on the map: a calm loop of four bars (I, vi, IV, V in C at 75 beats a minute), a plucked
// arpeggio in eighths over a soft bass on every beat. It starts and ends at silence, so
// the loop point does not click.
Track Music(float len) {
  Track t(len);
  const float beat = 0.8f;
  // Semitones from A4 of each bar's chord: root, third, fifth, octave.
  const float chords[4][4] = {{-9, -5, -2, 3}, {0, 3, 7, 12}, {-4, 0, 3, 8}, {-2, 2, 5, 10}};
  const int order[8] = {0, 1, 2, 3, 2, 1, 2, 1};
  for (int bar = 0; bar < 4; ++bar) {
    const float at = float(bar) * 4 * beat;
    for (int b = 0; b < 4; ++b)
      t.Mix(Pluck(beat, Note(chords[bar][0] - 24), 0.01f, 0.35f), at + float(b) * beat, 0.45f);
    for (int e = 0; e < 8; ++e)
      t.Mix(Pluck(beat, Note(chords[bar][order[e]]), 0.006f, 0.25f), at + float(e) * beat / 2, 0.25f);
  }
  t.Echo(0.2f, 0.25f, 0.2f);
  // Quiet under the effects: it is heard all the time, they only now and then.
  t.Finish(kMusicPeak, 0.01f, 0.3f);
  return t;
}

// The music in play: a little livelier than the map's, four bars (vi, IV, I, V in C at 96
// beats a minute), a plucked arpeggio in eighths that climbs and falls, a soft bass on
// the beats and a bell on the last off-beat of each bar.
Track MusicGame(float len) {
  Track t(len);
  const float beat = 0.625f;
  const float chords[4][4] = {{0, 3, 7, 12}, {-4, 0, 3, 8}, {-9, -5, -2, 3}, {-2, 2, 5, 10}};
  const int order[8] = {0, 1, 2, 3, 2, 3, 1, 2};
  for (int bar = 0; bar < 4; ++bar) {
    const float at = float(bar) * 4 * beat;
    for (int b = 0; b < 4; ++b)
      t.Mix(Pluck(beat, Note(chords[bar][0] - 24), 0.01f, 0.3f), at + float(b) * beat, b % 2 == 0 ? 0.45f : 0.3f);
    for (int e = 0; e < 8; ++e)
      t.Mix(Pluck(beat, Note(chords[bar][order[e]]), 0.005f, 0.18f), at + float(e) * beat / 2, 0.22f);
    t.Mix(Bell(beat, Note(chords[bar][3] + 12), 0.2f, 3.f, 1.2f), at + 3.5f * beat, 0.08f);
  }
  t.Echo(0.15f, 0.2f, 0.18f);
  t.Finish(kMusicPeak, 0.01f, 0.25f);
  return t;
}

struct Entry {
  SoundInfo info;
  Track (*make)(float len);
};

const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = {
      {{"drop", 0.16f, "", "an item lands"}, Drop},
      {{"destroy1", 0.32f, "destroy", "items are destroyed"}, [](float l) { return Destroy(l, 15, 13); }},
      {{"destroy2", 0.32f, "destroy", "items are destroyed"}, [](float l) { return Destroy(l, 19, 17); }},
      {{"destroy3", 0.32f, "destroy", "items are destroyed"}, [](float l) { return Destroy(l, 22, 19); }},
      {{"wrongMatch", 0.34f, "", "a swap that matches nothing goes back"}, WrongMatch},
      {{"strippedExplosion", 0.55f, "", "a striped item fires its line"}, StrippedExplosion},
      {{"colorBombExpl", 0.95f, "", "a colour bomb goes off"}, ColorBombExpl},
      {{"explosion", 0.8f, "", "a bomb goes off"}, Explosion},
      {{"explosion2", 1.0f, "", "a bigger blast"}, Explosion2},
      {{"complete", 1.5f, "", "the level is complete"}, Complete},
      {{"complete2", 1.1f, "", "the complete menu opens"}, CompleteMenu},
      {{"noMatch", 0.7f, "", "no possible move is left"}, NoMatch},
      {{"boostBomb", 0.95f, "", "the bomb booster"}, BoostBomb},
      {{"boostColorReplace", 0.85f, "", "the colour-replace booster"}, BoostColorReplace},
      {{"purchase", 0.65f, "", "something is bought"}, Purchase},
      {{"click", 0.05f, "", "a button is pressed"}, Click},
      {{"timeOut", 1.25f, "", "moves or time ran out"}, TimeOut},
      {{"appearStipedColorBomb", 0.55f, "", "a bonus item appears"}, AppearBonus},
      {{"getStar", 0.85f, "", "a star is earned"}, GetStar},
      {{"block_destroy", 0.36f, "", "a block on a square breaks"}, BlockDestroy},
      {{"swish", 0.26f, "", "two items swap"}, Swish},
      {{"lowLimit", 0.45f, "", "moves or seconds run low"}, LowLimit},
      {{"music", 12.8f, "", "the music on the map, looped"}, Music},
      {{"musicGame", 10.f, "", "the music in play, looped"}, MusicGame},
  };
  return entries;
}

}  // namespace

const std::vector<SoundInfo>& Table() {
  static const std::vector<SoundInfo> table = [] {
    std::vector<SoundInfo> t;
    for (const Entry& e : Entries()) t.push_back(e.info);
    return t;
  }();
  return table;
}

const SoundInfo* Find(std::string_view name) {
  for (const SoundInfo& s : Table())
    if (s.name == name) return &s;
  return nullptr;
}

std::optional<Pcm> Synthesise(std::string_view name) {
  for (const Entry& e : Entries())
    if (e.info.name == name) return e.make(e.info.length).ToPcm();
  return std::nullopt;
}

namespace {

// The start-up cache's file of every clip: a magic line, then per clip its name, rate,
// channels, sample count and samples, in the table's order.
constexpr char kCacheMagic[8] = {'G', 'D', 'S', 'O', 'U', 'N', 'D', '1'};

template <class T>
void Put(std::vector<uint8_t>& out, const T& v) {
  const auto* b = reinterpret_cast<const uint8_t*>(&v);
  out.insert(out.end(), b, b + sizeof v);
}

template <class T>
bool Take(const std::vector<uint8_t>& in, size_t& at, T& v) {
  if (in.size() - at < sizeof v) return false;
  std::memcpy(&v, in.data() + at, sizeof v);
  at += sizeof v;
  return true;
}

// The cached clips, or nothing when the file does not hold exactly today's table.
std::optional<std::vector<Pcm>> ReadCached(const std::vector<uint8_t>& in) {
  size_t at = sizeof kCacheMagic;
  if (in.size() < at || std::memcmp(in.data(), kCacheMagic, at) != 0) return std::nullopt;
  std::vector<Pcm> clips;
  for (const Entry& e : Entries()) {
    uint32_t nameLen = 0, rate = 0, channels = 0;
    uint64_t count = 0;
    if (!Take(in, at, nameLen) || nameLen != e.info.name.size() || in.size() - at < nameLen ||
        std::memcmp(in.data() + at, e.info.name.data(), nameLen) != 0)
      return std::nullopt;
    at += nameLen;
    if (!Take(in, at, rate) || !Take(in, at, channels) || !Take(in, at, count) || rate != uint32_t(kSampleRate) ||
        channels < 1 || channels > 2 || count > (in.size() - at) / sizeof(int16_t))
      return std::nullopt;
    Pcm p;
    p.sampleRate = int(rate);
    p.channels = int(channels);
    p.samples.resize(size_t(count));
    std::memcpy(p.samples.data(), in.data() + at, size_t(count) * sizeof(int16_t));
    at += size_t(count) * sizeof(int16_t);
    clips.push_back(std::move(p));
  }
  if (at != in.size()) return std::nullopt;
  return clips;
}

void CacheCode() {}

}  // namespace

void ForEachClip(const std::function<void(const SoundInfo&, const Pcm&)>& fn) {
  const std::string key = platform::BuildCache::ModuleBuildId(reinterpret_cast<const void*>(&CacheCode));
  if (auto bytes = platform::BuildCache::Load("sounds", key)) {
    if (auto clips = ReadCached(*bytes)) {
      const auto& entries = Entries();
      for (size_t i = 0; i < entries.size(); ++i) fn(entries[i].info, (*clips)[i]);
      return;
    }
  }
  const bool caching = !platform::BuildCache::PathFor("sounds", key).empty();
  std::vector<uint8_t> out(kCacheMagic, kCacheMagic + sizeof kCacheMagic);
  for (const Entry& e : Entries()) {
    const Pcm p = e.make(e.info.length).ToPcm();
    fn(e.info, p);
    if (!caching) continue;
    Put(out, uint32_t(e.info.name.size()));
    out.insert(out.end(), e.info.name.begin(), e.info.name.end());
    Put(out, uint32_t(p.sampleRate));
    Put(out, uint32_t(p.channels));
    Put(out, uint64_t(p.samples.size()));
    const auto* b = reinterpret_cast<const uint8_t*>(p.samples.data());
    out.insert(out.end(), b, b + p.samples.size() * sizeof(int16_t));
  }
  if (caching) platform::BuildCache::Store("sounds", key, out.data(), out.size());
}

void RegisterAll(platform::SoundBase& table) {
  for (const SoundInfo& s : Table()) {
    platform::AudioClip clip;
    clip.name = std::string(s.name);
    clip.length = s.length;
    if (const platform::AudioClip* old = table.FindClip(s.name)) clip.path = old->path;
    table.AddClip(std::move(clip));
    if (!s.group.empty()) {
      auto& members = table.groups[std::string(s.group)];
      if (std::find(members.begin(), members.end(), s.name) == members.end()) members.emplace_back(s.name);
    }
  }
}

}  // namespace sounds
