/*
 * Routes sound and music requests to a replaceable backend and finds clips by name or group.
 * SoundBase resolves a name to a clip and passes it to Audio, which multiplies in the sound
 * group's volume and calls the current backend. SilentAudio makes no sound but keeps play records
 * and end times on the engine's clock, while AudioLog writes a line for each start and forwards it
 * to an inner backend. Audio puts a silent backend in place of a null one, so its calls need no
 * check.
 */
#include "platform/Audio.h"

#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Template.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace platform {

// ---- SilentAudio -------------------------------------------------------------------------

double SilentAudio::Now() {
  // Without an engine the time reads 0, so a clip started then counts as sounding until a clock
  // passes its length or StopAll clears it.
  Engine* e = Engine::CurrentOrNull();
  return e ? e->time().time : 0.0;
}

void SilentAudio::Play(const AudioClip& clip, float volume, std::string_view group) {
  const double now = Now();
  ++total_;
  // The records are a sliding window that drops its oldest entry at the limit, while total_ goes
  // on counting. A limit of 0 keeps no records.
  if (recordLimit > 0) {
    if (plays_.size() >= recordLimit) plays_.pop_front();
    plays_.push_back({clip.name, now, volume, std::string(group)});
  }
  // A clip with no length is recorded but never counts as playing.
  if (clip.length > 0) sounding_.push_back({clip.name, now + clip.length});
}

// Compares end times itself, so the answer is right even before Update has removed finished clips.
bool SilentAudio::IsPlaying(std::string_view clipName) const {
  const double now = Now();
  for (const auto& s : sounding_)
    if (s.clip == clipName && s.end > now) return true;
  return false;
}

void SilentAudio::PlayMusic(const AudioClip& clip, float, bool) { music_ = clip.name; }

// Clears what is sounding but keeps the play records and the total.
void SilentAudio::StopAll() {
  sounding_.clear();
  music_.clear();
}

void SilentAudio::Update() {
  const double now = Now();
  std::erase_if(sounding_, [&](const Sounding& s) { return s.end <= now; });
}

// Counts only records still in the window, so plays already dropped from it are missing.
size_t SilentAudio::CountPlays(std::string_view clipName) const {
  return size_t(std::count_if(plays_.begin(), plays_.end(), [&](const PlayRecord& r) { return r.clip == clipName; }));
}

// ---- AudioLog ---------------------------------------------------------------------------

AudioLog::AudioLog(std::shared_ptr<AudioBackend> inner, const std::string& file)
    : inner_(inner ? std::move(inner) : std::make_shared<SilentAudio>()), out_(std::fopen(file.c_str(), "w")) {
  // A log that cannot be opened does not stop the sound: Line returns early and calls still reach
  // the inner backend.
  if (!out_) Log::Error("audio: cannot write the play log {}", file);
}

AudioLog::~AudioLog() {
  if (out_) std::fclose(out_);
}

void AudioLog::Line(std::string_view what, std::string_view clip, std::string_view group) {
  if (!out_) return;
  // The views need not end in a zero, so each is printed with its length. An empty group also
  // drops the space before it.
  std::fprintf(out_, "%.*s %.*s%s%.*s\n", int(what.size()), what.data(), int(clip.size()), clip.data(),
               group.empty() ? "" : " ", int(group.size()), group.data());
  // Flushed line by line so that a crash does not lose what is still buffered.
  std::fflush(out_);
}

void AudioLog::Play(const AudioClip& clip, float volume, std::string_view group) {
  Line("play", clip.name, group);
  inner_->Play(clip, volume, group);
}

void AudioLog::PlayMusic(const AudioClip& clip, float volume, bool loop) {
  Line("music", clip.name, {});
  inner_->PlayMusic(clip, volume, loop);
}

// ---- Audio -------------------------------------------------------------------------------

Audio::Audio() : backend_(std::make_shared<SilentAudio>()) {
  // Both groups get a table entry from the start, so SetBackend passes their volumes on to each
  // new backend.
  volumes_[std::string(AudioGroup::Sound)] = 1;
  volumes_[std::string(AudioGroup::Music)] = 1;
}

Audio::~Audio() = default;

void Audio::SetBackend(std::shared_ptr<AudioBackend> b) {
  // The old backend is stopped before it is let go, as someone else may still hold it. The new one
  // then receives all stored volumes, so a swap keeps the settings.
  if (backend_) backend_->StopAll();
  backend_ = b ? std::move(b) : std::make_shared<SilentAudio>();
  for (const auto& [g, v] : volumes_) backend_->SetGroupVolume(g, v);
}

void Audio::SetVolume(std::string_view group, float volume) {
  // NaN fails every range comparison, so it is turned into 0 before clamping.
  if (std::isnan(volume)) volume = 0;
  volume = Clamp01(volume);
  auto it = volumes_.find(group);
  if (it == volumes_.end()) it = volumes_.emplace(std::string(group), volume).first;
  it->second = volume;
  backend_->SetGroupVolume(group, volume);
}

float Audio::Volume(std::string_view group) const {
  auto it = volumes_.find(group);
  // A group that was never set plays at full volume.
  return it == volumes_.end() ? 1.f : it->second;
}

void Audio::PlayOneShot(const AudioClip& clip, float volume) {
  // A volume of 0.5 with the group at 0.4 gives 0.2. At 0 the backend is not called, so the play
  // is neither logged nor counted there.
  const float v = Clamp01(volume) * Volume(AudioGroup::Sound);
  if (v <= 0) return;
  backend_->Play(clip, v, AudioGroup::Sound);
}

void Audio::PlayMusic(const AudioClip& clip, bool loop) {
  // Unlike a one-shot, music is passed on even at volume 0.
  backend_->PlayMusic(clip, Volume(AudioGroup::Music), loop);
}

void Audio::OnUpdate(float) { backend_->Update(); }

// ---- SoundBase ---------------------------------------------------------------------------

Ref<SoundBase> SoundBase::Instance;

// Clips are read before groups, because group members are checked against the clip table. Errors
// name the exact spot, such as clips[2].name.
void SoundBase::Configure(Settings& s) {
  const auto& j = s.raw();
  if (s.Has("clips")) {
    const auto& list = j["clips"];
    if (!list.is_array()) {
      s.Fail("clips", "expected an array of {\"name\", \"length\"}");
    } else {
      for (size_t i = 0; i < list.size(); ++i) {
        const auto& c = list[i];
        const std::string at = "clips[" + std::to_string(i) + "]";
        if (!c.is_object() || !c.contains("name") || !c["name"].is_string() || c["name"].get<std::string>().empty()) {
          s.Fail(at + ".name", "expected the clip's name");
          continue;
        }
        AudioClip clip;
        clip.name = c["name"].get<std::string>();
        if (c.contains("length")) {
          // The negated comparison also turns away NaN, which a plain test for below 0 would let
          // pass.
          if (!c["length"].is_number() || !(c["length"].get<double>() >= 0) || c["length"].get<double>() > 3600)
            s.Fail(at + ".length", "expected a length of 0 to 3600 seconds");
          else
            clip.length = c["length"].get<float>();
        }
        if (c.contains("path")) {
          if (!c["path"].is_string()) s.Fail(at + ".path", "expected a resource path");
          else clip.path = c["path"].get<std::string>();
        }
        if (clips.contains(clip.name)) s.Fail(at + ".name", "clip '" + clip.name + "' is listed twice");
        // When a name is listed twice, the later entry replaces the earlier one.
        clips[clip.name] = std::move(clip);
      }
    }
  }
  if (s.Has("groups")) {
    const auto& g = j["groups"];
    if (!g.is_object()) {
      s.Fail("groups", "expected an object of group name to clip names");
    } else {
      for (const auto& [name, members] : g.items()) {
        const std::string at = "groups." + name;
        if (!members.is_array() || members.empty()) {
          s.Fail(at, "expected a non-empty array of clip names");
          continue;
        }
        std::vector<std::string> names;
        for (size_t i = 0; i < members.size(); ++i) {
          if (!members[i].is_string()) {
            s.Fail(at + "[" + std::to_string(i) + "]", "expected a clip name");
            continue;
          }
          auto n = members[i].get<std::string>();
          if (!clips.contains(n)) s.Fail(at + "[" + std::to_string(i) + "]", "no clip named '" + n + "'");
          else names.push_back(std::move(n));
        }
        // Only groups with at least one known clip are stored. A clip listed twice fills two slots
        // in PlayRandom's draw.
        if (!names.empty()) groups[name] = std::move(names);
      }
    }
  }
}

// The latest instance to wake takes over the shared reference.
void SoundBase::Awake() { Instance = this; }

void SoundBase::AddClip(AudioClip clip) {
  // The name is copied first because the clip holding it is moved in the next statement.
  std::string n = clip.name;
  clips[std::move(n)] = std::move(clip);
}

const AudioClip* SoundBase::FindClip(std::string_view name) const {
  auto it = clips.find(name);
  return it == clips.end() ? nullptr : &it->second;
}

const AudioClip* SoundBase::Lookup(std::string_view name) {
  if (const AudioClip* c = FindClip(name)) return c;
  // Once per name: a missing clip in a long headless run would otherwise flood the log.
  if (warned_.emplace(name).second) Log::Warn("SoundBase: no clip named '{}'", name);
  return nullptr;
}

void SoundBase::PlayOneShot(std::string_view name, float volume) {
  if (const AudioClip* c = Lookup(name)) PlayOneShot(*c, volume);
}

void SoundBase::PlayOneShot(const AudioClip& clip, float volume) { Audio::Instance().PlayOneShot(clip, volume); }

void SoundBase::PlayDelayed(std::string_view name, float delay, float volume) {
  // Checked now so that a missing clip is reported at the call, not after the delay.
  if (!Lookup(name)) return;
  if (delay <= 0) {
    PlayOneShot(name, volume);
    return;
  }
  // The name is copied, as the caller's view may be gone by then. It is looked up again when the
  // delay ends, so a clip replaced meanwhile is the one played.
  Invoke([this, n = std::string(name), volume] { PlayOneShot(n, volume); }, delay);
}

void SoundBase::PlayLimitSound(std::string_view name, float volume) {
  const AudioClip* c = Lookup(name);
  // Drops the request while the same clip is sounding, so repeats do not stack up.
  if (!c || Audio::Instance().IsPlaying(c->name)) return;
  PlayOneShot(*c, volume);
}

void SoundBase::PlayRandom(std::string_view group, float volume) {
  auto it = groups.find(group);
  if (it == groups.end() || it->second.empty()) {
    // Group and clip warnings share one set, so a name already reported as a missing clip is not
    // reported again here.
    if (warned_.emplace(group).second) Log::Warn("SoundBase: no clip group named '{}'", group);
    return;
  }
  const auto& names = it->second;
  PlayOneShot(names[size_t(Random::Cosmetic().Range(0, int(names.size())))], volume);
}

bool SoundBase::IsPlaying(std::string_view name) const { return Audio::Instance().IsPlaying(name); }

}  // namespace platform
