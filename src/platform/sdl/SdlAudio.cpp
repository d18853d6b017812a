/*
 * Plays sound effects and one piece of music through SDL_mixer, recording for each mixer channel
 * which clip it plays. Open starts the device and gives voices_ one entry per mixer channel;
 * Channel keeps the two the same length when the pool grows. Samples come in through AddClip or
 * AddWav, or from disk when Play first needs them, and rest in chunks_ under the clip's name.
 * Music with a loaded chunk uses channel 0, while other music is opened from its file into music_,
 * so stopping, volume changes and IsPlaying have to look at both places.
 */
#include "platform/sdl/SdlAudio.h"

#include "platform/Log.h"
#include "platform/Resources.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace platform::sdl {

namespace {

constexpr int kMusicChannel = 0;
constexpr int kMaxChannels = 64;
constexpr int kStopFadeMs = 15;     // long enough not to click, short enough to feel instant
constexpr int kMusicFadeInMs = 400;
constexpr int kMusicFadeOutMs = 250;

// Turns a 0 to 1 level into the mixer's 0 to 128 scale, rounding to the nearest step: 0.4 gives
// 51.2, so 51. Levels outside the range are clamped first.
int MixVolume(float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }

// A RIFF/WAVE image of 16-bit PCM, so SDL_mixer converts it to the device's format.
std::vector<uint8_t> WavImage(const int16_t* samples, size_t frames, int channels, int rate) {
  // Two bytes per sample and 44 bytes of header: 100 mono frames give 200 data bytes and an image
  // of 244, and the RIFF size field holds 236 because it leaves out its own first 8 bytes.
  const uint32_t data = uint32_t(frames * size_t(channels) * 2);
  std::vector<uint8_t> b(44 + data);
  // Writes the low byte first whatever the machine's byte order, since WAV fields and samples are
  // little-endian.
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  auto tag = [&](size_t at, const char (&t)[5]) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = uint8_t(t[i]);
  };
  tag(0, "RIFF");
  put(4, 36 + data, 4);
  tag(8, "WAVE");
  tag(12, "fmt ");
  put(16, 16, 4);
  put(20, 1, 2);
  put(22, uint32_t(channels), 2);
  put(24, uint32_t(rate), 4);
  put(28, uint32_t(rate * channels * 2), 4);
  put(32, uint32_t(channels * 2), 2);
  put(34, 16, 2);
  tag(36, "data");
  put(40, data, 4);
  for (size_t i = 0; i < frames * size_t(channels); ++i) put(44 + 2 * i, uint16_t(samples[i]), 2);
  return b;
}

// content/<path>.wav or .ogg, when there is one.
std::string SampleFile(std::string_view path) {
  // The .wav is tried first, so it wins when both files exist. The error_code overload makes a
  // failing file check count as "not there" instead of throwing.
  for (const char* ext : {".wav", ".ogg"}) {
    std::error_code ec;
    auto f = Resources::FileOf(path, ext);
    if (std::filesystem::is_regular_file(f, ec)) return f.string();
  }
  return {};
}

}  // namespace

void SdlAudio::ChunkFree::operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
void SdlAudio::MusicFree::operator()(Mix_Music* m) const { Mix_FreeMusic(m); }

std::shared_ptr<SdlAudio> SdlAudio::Open(const Options& o) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warn("audio: no sound device ({}); the game plays silently", SDL_GetError());
    return nullptr;
  }
  // SDL counts subsystem starts, so the failure path below has to give back the one made above.
  if (Mix_OpenAudio(o.frequency, MIX_DEFAULT_FORMAT, o.channels, o.chunkSize) != 0) {
    Log::Warn("audio: the sound device does not open ({}); the game plays silently", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::shared_ptr<SdlAudio> a(new SdlAudio());
  a->open_ = true;
  // The device may settle on other values than those asked for. AddClip and ClipLength depend on
  // the real ones, so they are read back here.
  Mix_QuerySpec(&a->frequency_, &a->format_, &a->outChannels_);
  // At least two channels, because channel 0 is kept for music and an effect needs one of its own.
  // The default of 16 leaves 15 for effects.
  const int n = std::clamp(o.mixChannels, 2, kMaxChannels);
  Mix_AllocateChannels(n);
  Mix_ReserveChannels(1);  // the music channel never takes a sound effect
  a->voices_.resize(size_t(n));
  a->groups_[std::string(AudioGroup::Sound)] = 1;
  a->groups_[std::string(AudioGroup::Music)] = 1;
  const char* driver = SDL_GetCurrentAudioDriver();
  Log::Info("audio: {} Hz, {} channels through '{}'", a->frequency_, a->outChannels_, driver ? driver : "?");
  return a;
}

std::shared_ptr<AudioBackend> SdlAudio::OpenOrSilent(const Options& o) {
  if (auto a = Open(o)) return a;
  return std::make_shared<SilentAudio>();  // Open has said why
}

SdlAudio::~SdlAudio() {
  // Playback is halted before the samples are freed, and both music_ and chunks_ are emptied by
  // hand before Mix_CloseAudio. Left to the members' own destructors, they would be freed after
  // the mixer had closed.
  if (!open_) return;
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  music_.reset();
  chunks_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::AddWav(const std::string& name, const void* bytes, size_t size) {
  // The stream reads straight from the caller's bytes without copying them. The load decodes them
  // in full and closes the stream (the 1), so the caller may drop the bytes once this returns.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes, int(size));
  Mix_Chunk* c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (!c) {
    Log::Error("audio: clip '{}' does not load: {}", name, Mix_GetError());
    return false;
  }
  return AddChunk(name, c);
}

bool SdlAudio::AddChunk(const std::string& name, Mix_Chunk* c) {
  // A clip replaced while it plays: stop those plays first, the chunk goes away.
  for (size_t ch = 0; ch < voices_.size(); ++ch)
    if (voices_[ch].clip == name) {
      Mix_HaltChannel(int(ch));
      voices_[ch].clip.clear();
    }
  // The assignment frees a chunk already stored under this name, which is why the loop above has
  // to come first. Clearing the name from missing_ lets a clip that was once looked for in vain
  // play from now on.
  chunks_[name] = ChunkPtr(c);
  missing_.erase(name);
  return true;
}

bool SdlAudio::AddClip(const std::string& name, const int16_t* samples, size_t frames, int channels, int sampleRate) {
  if (!samples || frames == 0 || channels < 1 || channels > 2 || sampleRate <= 0) {
    Log::Error("audio: clip '{}' has no usable samples", name);
    return false;
  }
  // The direct path copies samples unchanged or doubles mono into stereo. Another rate or format,
  // or stereo going to a mono device, needs real conversion and takes the WAV route below.
  if (format_ == AUDIO_S16SYS && sampleRate == frequency_ && (outChannels_ == 1 || outChannels_ == 2) &&
      channels <= outChannels_) {
    // Already in the device's format but for the channels: one buffer of exactly the
    // clip's size (a WAV image goes through a converter that keeps a larger one).
    const size_t bytes = frames * size_t(outChannels_) * sizeof(int16_t);
    // The buffer comes from SDL_malloc because Mix_FreeChunk will release it with SDL's own free.
    // The chunk points at this buffer rather than copying it, so the samples can be filled in
    // afterwards.
    auto* buf = static_cast<int16_t*>(SDL_malloc(bytes));
    Mix_Chunk* c = buf ? Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(buf), Uint32(bytes)) : nullptr;
    if (!c) {
      SDL_free(buf);
      Log::Error("audio: clip '{}' does not load: {}", name, Mix_GetError());
      return false;
    }
    c->allocated = 1;  // Mix_FreeChunk frees the buffer with the chunk
    for (size_t f = 0; f < frames; ++f)
      for (int ch = 0; ch < outChannels_; ++ch) buf[f * size_t(outChannels_) + size_t(ch)] = samples[f * size_t(channels) + size_t(channels == 1 ? 0 : ch)];
    return AddChunk(name, c);
  }
  const std::vector<uint8_t> wav = WavImage(samples, frames, channels, sampleRate);
  return AddWav(name, wav.data(), wav.size());
}

float SdlAudio::ClipLength(std::string_view name) const {
  auto it = chunks_.find(name);
  if (it == chunks_.end() || frequency_ <= 0 || outChannels_ <= 0) return 0;
  // alen counts bytes in the device's format, so 88200 bytes of 16-bit mono at 44100 Hz are 88200
  // / 2 / 44100 = 1 second.
  const int bytesPerSample = SDL_AUDIO_BITSIZE(format_) / 8;
  return float(it->second->alen) / float(bytesPerSample * outChannels_) / float(frequency_);
}

Mix_Chunk* SdlAudio::FindChunk(const AudioClip& clip) {
  // Looks in memory, then among names known to have failed, then on disk. A failure is remembered
  // in missing_, so a clip without samples costs one disk search and one warning, not one per
  // play; AddChunk lifts that mark.
  auto it = chunks_.find(clip.name);
  if (it != chunks_.end()) return it->second.get();
  if (missing_.contains(clip.name)) return nullptr;
  if (!clip.path.empty()) {
    const std::string file = SampleFile(clip.path);
    if (!file.empty()) {
      if (Mix_Chunk* c = Mix_LoadWAV(file.c_str())) {
        chunks_[clip.name] = ChunkPtr(c);
        return c;
      }
      Log::Error("audio: '{}' does not load: {}", file, Mix_GetError());
    }
  }
  missing_.insert(clip.name);
  Log::Warn("audio: no samples for clip '{}'; it plays silently", clip.name);
  return nullptr;
}

float SdlAudio::GroupVolume(std::string_view group) const {
  auto it = groups_.find(group);
  return it == groups_.end() ? 1.f : it->second;
}

int SdlAudio::Channel() {
  // The search starts at 1 to pass over the music channel. A channel that is still fading out
  // counts as playing and is not handed out.
  for (size_t ch = 1; ch < voices_.size(); ++ch)
    if (!Mix_Playing(int(ch))) return int(ch);
  if (voices_.size() >= size_t(kMaxChannels)) return -1;
  const size_t old = voices_.size();
  // The pool doubles up to the limit: with 16 channels busy it grows to 32 and the answer is 16,
  // the first new one. Channels that are playing keep their numbers.
  const int n = std::min(kMaxChannels, int(old) * 2);
  Mix_AllocateChannels(n);
  voices_.resize(size_t(n));
  return int(old);
}

void SdlAudio::Apply(int ch) {
  const Voice& v = voices_[size_t(ch)];
  Mix_Volume(ch, MixVolume(v.volume * GroupVolume(v.group)));
}

void SdlAudio::Play(const AudioClip& clip, float volume, std::string_view group) {
  Mix_Chunk* chunk = FindChunk(clip);
  if (!chunk || volume <= 0) return;
  const int ch = Channel();
  if (ch < 0) {
    Log::Debug("audio: every channel is busy; '{}' is skipped", clip.name);
    return;
  }
  // The volume comes with the group's applied; keep the play's own share so it can
  // follow the group when the player moves the slider.
  const float g = GroupVolume(group);
  // With a volume of 0.4 and a group at 0.5 the play's share is 0.8; Apply multiplies it back to
  // 0.4, and moving the group to 1 later gives 0.8. A group at 0 cannot be divided out, so the
  // volume is kept as it came.
  voices_[size_t(ch)] = {clip.name, std::string(group), g > 0 ? std::min(volume / g, 1.f) : volume};
  Apply(ch);  // before it starts, so not one sample plays at the old volume
  if (Mix_PlayChannel(ch, chunk, 0) < 0) {
    // The voice was recorded before the start, so a failed start has to take it back.
    voices_[size_t(ch)].clip.clear();
    Log::Warn("audio: '{}' does not play: {}", clip.name, Mix_GetError());
  }
}

bool SdlAudio::IsPlaying(std::string_view clipName) const {
  // The name alone is not enough, since a voice keeps it after the sound ends until Update clears
  // it; the mixer is asked as well.
  for (size_t ch = 0; ch < voices_.size(); ++ch)
    if (voices_[ch].clip == clipName && Mix_Playing(int(ch))) return true;
  if (!musicClip_.empty() && musicClip_ == clipName && music_ && Mix_PlayingMusic()) return true;
  return false;
}

int SdlAudio::playingCount() const {
  int n = 0;
  for (size_t ch = 0; ch < voices_.size(); ++ch)
    if (!voices_[ch].clip.empty() && Mix_Playing(int(ch))) ++n;
  return n;
}

void SdlAudio::PlayMusic(const AudioClip& clip, float volume, bool loop) {
  // Asking again for the music that is already on lets it run on without a restart, and the volume
  // and loop passed in are not applied.
  if (musicClip_ == clip.name && IsPlaying(clip.name)) return;  // already on
  StopMusic();
  musicVolume_ = 1;
  // The volume given becomes the Music group's level, replacing what SetGroupVolume stored before.
  // The voice below has a share of 1, so the group alone decides how loud the music is.
  groups_[std::string(AudioGroup::Music)] = std::clamp(volume, 0.f, 1.f);
  const int loops = loop ? -1 : 0;
  auto it = chunks_.find(clip.name);
  if (it != chunks_.end()) {
    voices_[kMusicChannel] = {clip.name, std::string(AudioGroup::Music), 1};
    Apply(kMusicChannel);
    Mix_FadeInChannel(kMusicChannel, it->second.get(), loops, kMusicFadeInMs);
    musicClip_ = clip.name;
    return;
  }
  const std::string file = clip.path.empty() ? std::string() : SampleFile(clip.path);
  if (!file.empty()) {
    music_.reset(Mix_LoadMUS(file.c_str()));
    if (music_) {
      Mix_VolumeMusic(MixVolume(GroupVolume(AudioGroup::Music)));
      Mix_FadeInMusic(music_.get(), loops, kMusicFadeInMs);
      musicClip_ = clip.name;
      return;
    }
    Log::Error("audio: music '{}' does not load: {}", file, Mix_GetError());
  }
  // missing_ is shared with FindChunk: insert reports whether the name is new, so the warning
  // comes once, and a later Play of that clip stays silent until samples are added.
  if (missing_.insert(clip.name).second) Log::Warn("audio: no samples for music '{}'", clip.name);
}

void SdlAudio::StopMusic() {
  if (!voices_.empty() && !voices_[kMusicChannel].clip.empty()) {
    Mix_FadeOutChannel(kMusicChannel, kMusicFadeOutMs);
    // The name is cleared at once, so IsPlaying says no while the channel is still fading for its
    // 250 ms. Music held in music_ is cut instead, because it is freed right after.
    voices_[kMusicChannel].clip.clear();
  }
  if (music_) {
    Mix_HaltMusic();
    music_.reset();
  }
  musicClip_.clear();
}

void SdlAudio::SetGroupVolume(std::string_view group, float volume) {
  volume = std::clamp(volume, 0.f, 1.f);
  auto it = groups_.find(group);
  if (it == groups_.end()) it = groups_.emplace(std::string(group), volume).first;
  // Stored before the loop, since Apply reads the level back from groups_. Music streamed from a
  // file has no voice and is set separately below.
  it->second = volume;
  for (size_t ch = 0; ch < voices_.size(); ++ch)
    if (!voices_[ch].clip.empty() && voices_[ch].group == group) Apply(int(ch));
  if (group == AudioGroup::Music && music_) Mix_VolumeMusic(MixVolume(volume));
}

void SdlAudio::StopAll() {
  // Channel -1 means all of them, the music channel included. The voices are forgotten straight
  // away while the sounds take their last 15 ms to fade.
  Mix_FadeOutChannel(-1, kStopFadeMs);
  for (Voice& v : voices_) v.clip.clear();
  if (music_) {
    Mix_HaltMusic();
    music_.reset();
  }
  musicClip_.clear();
}

void SdlAudio::Update() {
  // Forget plays that have ended, so a replaced clip never halts a stranger's channel.
  for (size_t ch = 0; ch < voices_.size(); ++ch)
    if (!voices_[ch].clip.empty() && !Mix_Playing(int(ch))) voices_[ch].clip.clear();
}

}  // namespace platform::sdl
