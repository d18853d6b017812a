#pragma once
// Sound through SDL_mixer: an AudioBackend for the Audio module.
//
// Clips are held as mixer chunks, added from PCM samples in memory (or a WAV image) and
// found by the clip's name when played; a clip with a resource path and no samples is
// loaded from content/<path>.wav or .ogg on first use. Every play takes a free mixer
// channel (more are made when all are busy, up to 64) and the channel remembers which
// clip it plays, which is how IsPlaying answers. Music plays on a channel of its own,
// looped and faded in; it follows the "Music" group's volume. Plays of the "Sound" group
// that are still sounding follow that group's volume too. Stopping fades out over a few
// milliseconds instead of cutting, so it never clicks.
//
// The device is opened with SDL's audio subsystem at 44.1 kHz stereo; Open logs and gives
// null when it cannot (no sound card, or SDL_AUDIODRIVER names a driver that is not
// there), and OpenOrSilent then hands back SilentAudio. SDL_AUDIODRIVER=dummy opens a
// device that plays into nothing at the real rate, which tests use.
//
// Destroy it before SDL_Quit (the Audio module that owns it goes with the engine).
#include "platform/Audio.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace platform::sdl {

class SdlAudio : public AudioBackend {
 public:
  struct Options {
    int frequency = 44100;
    int channels = 1;       // output channels: every clip is mono, so mono halves the clips' memory
    int chunkSize = 1024;   // samples per device buffer (latency)
    int mixChannels = 16;   // simultaneous plays to start with
  };

  static std::shared_ptr<SdlAudio> Open(const Options& o);
  static std::shared_ptr<SdlAudio> Open() { return Open(Options{}); }
  static std::shared_ptr<AudioBackend> OpenOrSilent(const Options& o);
  static std::shared_ptr<AudioBackend> OpenOrSilent() { return OpenOrSilent(Options{}); }
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Interleaved 16-bit samples; converted to the device's format now. Replaces a clip of
  // the same name. False (logged) when SDL_mixer refuses them.
  bool AddClip(const std::string& name, const int16_t* samples, size_t frames, int channels, int sampleRate);
  // A whole WAV file in memory.
  bool AddWav(const std::string& name, const void* bytes, size_t size);
  bool HasClip(std::string_view name) const { return chunks_.contains(name); }
  // Seconds of a loaded clip (0 when unknown).
  float ClipLength(std::string_view name) const;

  void Play(const AudioClip& clip, float volume, std::string_view group) override;
  bool IsPlaying(std::string_view clipName) const override;
  void PlayMusic(const AudioClip& clip, float volume, bool loop) override;
  void StopMusic() override;
  void SetGroupVolume(std::string_view group, float volume) override;
  void StopAll() override;
  void Update() override;

  // Plays that are still sounding.
  int playingCount() const;
  int frequency() const { return frequency_; }
  int outputChannels() const { return outChannels_; }

 private:
  // Takes the chunk under the name (stopping plays of a clip it replaces).
  bool AddChunk(const std::string& name, Mix_Chunk* chunk);
  SdlAudio() = default;
  struct ChunkFree { void operator()(Mix_Chunk* c) const; };
  struct MusicFree { void operator()(Mix_Music* m) const; };
  using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;
  struct Voice {
    std::string clip;
    std::string group;
    float volume = 1;   // the play's own volume, before its group's
  };
  Mix_Chunk* FindChunk(const AudioClip& clip);
  int Channel();  // a free channel, growing the pool when needed; -1 when full
  void Apply(int channel);
  float GroupVolume(std::string_view group) const;

  std::map<std::string, ChunkPtr, std::less<>> chunks_;
  std::set<std::string, std::less<>> missing_;
  std::vector<Voice> voices_;           // by channel; the music channel is 0
  std::map<std::string, float, std::less<>> groups_;
  std::unique_ptr<Mix_Music, MusicFree> music_;
  std::string musicClip_;
  float musicVolume_ = 1;
  int frequency_ = 0;
  int outChannels_ = 0;
  uint16_t format_ = 0;
  bool open_ = false;
};

}  // namespace platform::sdl
