#pragma once
// Sound: clips, the mixer, a backend that makes the noise, and the game's sound table.
//
// The Audio module owns the mixer volumes ("Sound" for effects, "Music"; 0..1, a group at
// 0 is muted and plays nothing) and hands plays, with the group's volume already applied,
// to an AudioBackend. Headless the backend is SilentAudio: it records every play and
// keeps each clip "playing" for its length in game time, so limited plays behave as with
// a real device. A device backend slots in with Audio::SetBackend; it finds the samples
// from the clip's name or path and answers IsPlaying by clip name.
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Object.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct AudioClip {
  std::string name;
  float length = 0;     // seconds
  std::string path;     // resource path of the samples; empty: found by name
};

namespace AudioGroup {
inline constexpr std::string_view Sound = "Sound";
inline constexpr std::string_view Music = "Music";
}  // namespace AudioGroup

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts one play of the clip; `volume` is final (the group's volume applied).
  virtual void Play(const AudioClip& clip, float volume, std::string_view group) = 0;
  // Whether a play of the clip with that name is still sounding.
  virtual bool IsPlaying(std::string_view clipName) const = 0;
  virtual void PlayMusic(const AudioClip& clip, float volume, bool loop) = 0;
  virtual void StopMusic() = 0;
  // The group's volume changed (music that already plays follows it).
  virtual void SetGroupVolume(std::string_view group, float volume) = 0;
  virtual void StopAll() = 0;
  // Once per frame.
  virtual void Update() {}
};

// Plays nothing, remembers everything.
class SilentAudio : public AudioBackend {
 public:
  struct PlayRecord {
    std::string clip;
    double time = 0;      // game time when it started
    float volume = 1;
    std::string group;
  };

  void Play(const AudioClip& clip, float volume, std::string_view group) override;
  bool IsPlaying(std::string_view clipName) const override;
  void PlayMusic(const AudioClip& clip, float volume, bool loop) override;
  void StopMusic() override { music_.clear(); }
  void SetGroupVolume(std::string_view, float) override {}
  void StopAll() override;
  void Update() override;

  // The latest plays, oldest first (at most recordLimit of them are kept).
  const std::deque<PlayRecord>& plays() const { return plays_; }
  size_t CountPlays(std::string_view clipName) const;
  uint64_t totalPlays() const { return total_; }
  const std::string& music() const { return music_; }
  void ClearRecords() { plays_.clear(); }
  size_t recordLimit = 10000;

 private:
  static double Now();
  struct Sounding { std::string clip; double end; };
  std::deque<PlayRecord> plays_;
  std::vector<Sounding> sounding_;
  std::string music_;
  uint64_t total_ = 0;
};

// Hands everything to another backend and writes one line per play to a file, as it
// happens: "play CLIP GROUP" for a sound and "music CLIP" for music started. Scripted
// runs of the window count the clips through it.
class AudioLog : public AudioBackend {
 public:
  // False (and nothing written) when the file cannot be opened.
  AudioLog(std::shared_ptr<AudioBackend> inner, const std::string& file);
  ~AudioLog() override;
  bool ok() const { return out_ != nullptr; }

  void Play(const AudioClip& clip, float volume, std::string_view group) override;
  bool IsPlaying(std::string_view clipName) const override { return inner_->IsPlaying(clipName); }
  void PlayMusic(const AudioClip& clip, float volume, bool loop) override;
  void StopMusic() override { inner_->StopMusic(); }
  void SetGroupVolume(std::string_view group, float volume) override { inner_->SetGroupVolume(group, volume); }
  void StopAll() override { inner_->StopAll(); }
  void Update() override { inner_->Update(); }

 private:
  void Line(std::string_view what, std::string_view clip, std::string_view group);
  std::shared_ptr<AudioBackend> inner_;
  std::FILE* out_ = nullptr;
};

class Audio : public EngineModule {
 public:
  Audio();
  ~Audio() override;

  // The current engine's audio (made on first use).
  static Audio& Instance() { return Engine::Current().Get<Audio>(); }

  AudioBackend& backend() { return *backend_; }
  // Null puts a fresh SilentAudio back.
  void SetBackend(std::shared_ptr<AudioBackend> b);
  // The backend when it is the silent one (tests read its records), else null.
  SilentAudio* silent() { return dynamic_cast<SilentAudio*>(backend_.get()); }

  // Mixer volumes, clamped to 0..1; unknown groups read as 1.
  void SetVolume(std::string_view group, float volume);
  float Volume(std::string_view group) const;
  bool IsMuted(std::string_view group) const { return Volume(group) <= 0; }

  // A sound effect in the "Sound" group; nothing when the group is muted.
  void PlayOneShot(const AudioClip& clip, float volume = 1);
  bool IsPlaying(std::string_view clipName) const { return backend_->IsPlaying(clipName); }
  void PlayMusic(const AudioClip& clip, bool loop = true);
  void StopMusic() { backend_->StopMusic(); }

  void OnUpdate(float dt) override;

 private:
  std::shared_ptr<AudioBackend> backend_;
  std::map<std::string, float, std::less<>> volumes_;
};

// The game's sound table: clips by name and groups of clips to choose from at random.
// Template settings:
//   { "type": "SoundBase",
//     "clips": [ { "name": "drop1", "length": 0.3 }, { "name": "music", "length": 90, "path": "Sounds/music" } ],
//     "groups": { "destroy": ["destroy1", "destroy2"] } }
class SoundBase : public Component {
 public:
  static Ref<SoundBase> Instance;

  std::map<std::string, AudioClip, std::less<>> clips;
  std::map<std::string, std::vector<std::string>, std::less<>> groups;

  void Configure(Settings& s) override;
  void Awake() override;

  void AddClip(AudioClip clip);
  const AudioClip* FindClip(std::string_view name) const;

  void PlayOneShot(std::string_view name, float volume = 1);
  void PlayOneShot(const AudioClip& clip, float volume = 1);
  // After `delay` seconds of game time, unless this component is gone by then.
  void PlayDelayed(std::string_view name, float delay, float volume = 1);
  // Not started again while the same clip still plays.
  void PlayLimitSound(std::string_view name, float volume = 1);
  // One clip of the group, chosen with Random::Cosmetic() (it never moves the game's draws).
  void PlayRandom(std::string_view group, float volume = 1);
  bool IsPlaying(std::string_view name) const;

 private:
  const AudioClip* Lookup(std::string_view name);
  std::set<std::string, std::less<>> warned_;
};

}  // namespace platform
