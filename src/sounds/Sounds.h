#pragma once
// The game's sound effects, synthesised in code (44.1 kHz, mono, 16-bit) at the first start
// of a build and read from the start-up cache (platform/BuildCache) after that.
//
// Every clip fades in and out (it starts and ends at zero, so it never clicks), has no DC
// offset and peaks below full scale with room left for several clips sounding at once.
// Making a clip is deterministic and does not touch the game's random generator.
//
// A device backend gets the samples with ForEachClip; the sound table (SoundBase) gets the
// names, lengths and the "destroy" group with RegisterAll.
#include "sounds/Synth.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace platform { class SoundBase; }

namespace sounds {

struct SoundInfo {
  std::string_view name;
  float length = 0;           // seconds, exactly the length of the made clip
  std::string_view group;     // the sound table's group it belongs to, or empty
  std::string_view what;      // where the game plays it
};

// Every synthesised clip, in a fixed order.
const std::vector<SoundInfo>& Table();
const SoundInfo* Find(std::string_view name);

// The samples of one clip; nothing when no clip has that name.
std::optional<Pcm> Synthesise(std::string_view name);

// Makes every clip in turn and hands it over (a backend loads it).
void ForEachClip(const std::function<void(const SoundInfo&, const Pcm&)>& fn);

// Adds every clip (name and length; the samples are found by name) and the groups to the
// sound table. Clips already in the table keep their path but take the made length.
void RegisterAll(platform::SoundBase& table);

}  // namespace sounds
