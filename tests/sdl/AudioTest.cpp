// Sound through SDL_mixer on the dummy driver (it plays into nothing at the real rate),
// the fallback to silence, and the synthesised clips themselves.
#include "SdlTestSupport.h"

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/sdl/SdlAudio.h"
#include "sounds/Sounds.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <set>
#include <thread>

using namespace sdltest;
using platform::sdl::SdlAudio;

namespace {

using Clock = std::chrono::steady_clock;

// False when the name has no sound to synthesise, and then the backend is not touched; otherwise
// the result of AddClip.
bool Load(SdlAudio& audio, std::string_view name) {
  auto pcm = sounds::Synthesise(name);
  return pcm && audio.AddClip(std::string(name), pcm->samples.data(), pcm->frames(), pcm->channels, pcm->sampleRate);
}

// Seconds until IsPlaying turns false (gives up after `limit`).
double SecondsUntilSilent(const std::function<bool()>& playing, double limit = 3) {
  const auto start = Clock::now();
  while (playing()) {
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    if (s > limit) return s;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct SdlAudioTest : ::testing::Test {
  std::shared_ptr<SdlAudio> audio;
  // The drivers are picked before Open because SDL chooses its audio driver when audio is
  // initialised. A failed ASSERT here makes gtest skip the test body, so the tests can use `audio`
  // without checking it.
  void SetUp() override {
    UseHeadlessDrivers();
    audio = SdlAudio::Open();
    ASSERT_TRUE(audio) << "the dummy audio driver should always open";
  }
};

TEST_F(SdlAudioTest, ASynthesisedClipPlaysForItsLength) {
  Engine engine;
  Audio::Instance().SetBackend(audio);
  SoundBase* table = engine.scene().CreateObject("SoundBase")->AddComponent<SoundBase>();
  sounds::RegisterAll(*table);
  sounds::ForEachClip([&](const sounds::SoundInfo& s, const sounds::Pcm& pcm) {
    // Inside a lambda an ASSERT leaves only that call, so the remaining clips are still added and
    // checked.
    ASSERT_TRUE(audio->AddClip(std::string(s.name), pcm.samples.data(), pcm.frames(), pcm.channels, pcm.sampleRate));
    EXPECT_NEAR(audio->ClipLength(s.name), s.length, 0.002) << s.name;
  });
  EXPECT_EQ(audio->frequency(), 44100);
  EXPECT_EQ(audio->outputChannels(), 1);  // every clip is mono

  const float length = sounds::Find("complete")->length;
  table->PlayOneShot("complete");
  EXPECT_TRUE(table->IsPlaying("complete"));
  EXPECT_FALSE(table->IsPlaying("swish"));
  // The lower bound shows the clip was not cut short, the upper one leaves room for buffering and
  // a busy machine: a clip of 1 s may be heard for 0.6 to 2 s.
  const double heard = SecondsUntilSilent([&] { return table->IsPlaying("complete"); });
  EXPECT_GT(heard, 0.6 * length);
  EXPECT_LT(heard, length + 1.0);

  // A limited play is not started again while it sounds; a one-shot is.
  table->PlayLimitSound("swish");
  table->PlayLimitSound("swish");
  table->PlayOneShot("timeOut");
  table->PlayOneShot("timeOut");
  // One "swish", since its second limited play was refused, plus two of "timeOut". "complete" must
  // have ended by now or it would be counted too.
  EXPECT_EQ(audio->playingCount(), 3);
  audio->StopAll();
  EXPECT_FALSE(audio->IsPlaying("swish"));
  EXPECT_EQ(audio->playingCount(), 0);
  // Audio is a singleton that outlives this test, so the backend is taken out again; later tests
  // would otherwise play through it.
  Audio::Instance().SetBackend(nullptr);
}

TEST_F(SdlAudioTest, ManyPlaysAtOnceGetMoreChannels) {
  ASSERT_TRUE(Load(*audio, "explosion"));
  AudioClip clip{"explosion", 0.8f, ""};
  // SDL_mixer starts with 8 channels, so the backend has to allocate more on the way to 40. The
  // count below holds because the loop is over before the first play runs out.
  for (int i = 0; i < 40; ++i) audio->Play(clip, 0.5f, AudioGroup::Sound);
  EXPECT_EQ(audio->playingCount(), 40);
  audio->StopAll();
}

TEST_F(SdlAudioTest, PlaysStillSoundingFollowTheirGroupsVolume) {
  ASSERT_TRUE(Load(*audio, "timeOut"));
  AudioClip clip{"timeOut", 1.25f, ""};
  audio->SetGroupVolume(AudioGroup::Sound, 0.5f);
  audio->Play(clip, 0.4f, AudioGroup::Sound);  // 0.8 of its own, times the group's 0.5
  // The first play takes the first channel after the music's.
  EXPECT_EQ(Mix_Volume(1, -1), int(std::lround(0.4 * MIX_MAX_VOLUME)));
  // The volume given to Play already includes the group's, so the backend has to keep the play's
  // own share: 0.4 / 0.5 = 0.8. At group volume 1 the channel goes from 51 to 102 of SDL_mixer's
  // 128. Passing -1 to Mix_Volume only reads the value.
  audio->SetGroupVolume(AudioGroup::Sound, 1.f);
  EXPECT_EQ(Mix_Volume(1, -1), int(std::lround(0.8 * MIX_MAX_VOLUME)));
  audio->SetGroupVolume(AudioGroup::Music, 0.f);  // another group's slider leaves it alone
  EXPECT_EQ(Mix_Volume(1, -1), int(std::lround(0.8 * MIX_MAX_VOLUME)));
  audio->StopAll();
}

TEST_F(SdlAudioTest, MusicLoopsOnItsOwnChannelUntilStopped) {
  ASSERT_TRUE(Load(*audio, "click"));
  AudioClip clip{"click", 0.05f, ""};
  audio->PlayMusic(clip, 0.5f, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // four times the clip's length
  EXPECT_TRUE(audio->IsPlaying("click"));
  audio->Play(clip, 1, AudioGroup::Sound);  // a one-shot of the same clip does not take the music's channel
  EXPECT_EQ(audio->playingCount(), 2);
  audio->StopMusic();
  // IsPlaying goes by name, so the one-shot still counts after the music stops. It runs out by
  // itself soon; a loop that had survived StopMusic would keep this waiting until the 3 s limit.
  const double left = SecondsUntilSilent([&] { return audio->IsPlaying("click"); });
  EXPECT_LT(left, 0.5);
}

TEST_F(SdlAudioTest, AClipWithoutSamplesIsLoggedOnceAndSilent) {
  LogCapture log;
  AudioClip clip{"noSuchClip", 1, ""};
  audio->Play(clip, 1, AudioGroup::Sound);
  audio->Play(clip, 1, AudioGroup::Sound);
  EXPECT_FALSE(audio->IsPlaying("noSuchClip"));
  // Two plays and one line: the missing name is reported the first time only.
  EXPECT_EQ(log.Count("noSuchClip"), 1u);
}

TEST(SdlAudioFallback, NoDeviceMeansSilentAudioAndOneLine) {
  UseHeadlessDrivers();
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  const std::string before = getenv("SDL_AUDIODRIVER") ? getenv("SDL_AUDIODRIVER") : "";
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  LogCapture log;
  auto backend = SdlAudio::OpenOrSilent();
  // Put back before the first ASSERT, so that a failure here cannot leave the bad driver name to
  // the tests that follow.
  setenv("SDL_AUDIODRIVER", before.c_str(), 1);
  ASSERT_TRUE(backend);
  EXPECT_NE(dynamic_cast<SilentAudio*>(backend.get()), nullptr);
  size_t audioLines = 0;
  for (const auto& l : log.lines())
    if (l.text.find("audio") != std::string::npos) ++audioLines;
  EXPECT_EQ(audioLines, 1u);
}

// ---- The synthesised clips -----------------------------------------------------------------

TEST(Sounds, EveryClipTheGamePlaysIsThereAndSafeToPlay) {
  const std::set<std::string> wanted = {
      "drop", "destroy1", "destroy2", "destroy3", "wrongMatch", "strippedExplosion", "colorBombExpl",
      "explosion", "explosion2", "complete", "complete2", "noMatch", "boostBomb", "boostColorReplace", "purchase",
      "click", "timeOut", "appearStipedColorBomb", "getStar", "block_destroy", "swish", "lowLimit", "music", "musicGame"};
  std::set<std::string> made;
  sounds::ForEachClip([&](const sounds::SoundInfo& s, const sounds::Pcm& pcm) {
    SCOPED_TRACE(std::string(s.name));
    // The set would swallow a duplicate and still equal `wanted` at the end, so repeats have to be
    // caught at the insert.
    EXPECT_TRUE(made.insert(std::string(s.name)).second) << "listed twice";
    EXPECT_EQ(pcm.sampleRate, 44100);
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_EQ(pcm.frames(), sounds::SamplesFor(s.length));
    // Guards front(), back() and the division by the sample count below.
    ASSERT_FALSE(pcm.samples.empty());
    int peak = 0;
    double sum = 0;
    for (int16_t v : pcm.samples) {
      // Widened to int first, as the absolute value of -32768 does not fit in 16 bits.
      peak = std::max(peak, std::abs(int(v)));
      sum += v;
    }
    // Well below full scale (room for several at once) but clearly audible.
    EXPECT_LT(peak, 32767 * 0.9);
    EXPECT_GT(peak, 32767 * 0.2);
    EXPECT_LT(std::fabs(sum / double(pcm.samples.size())), 32767 * 0.002) << "DC offset";
    // Starts and ends at silence, and gets there smoothly: no click.
    EXPECT_EQ(pcm.samples.front(), 0);
    EXPECT_LE(std::abs(int(pcm.samples.back())), 8);
    // At 44100 Hz these are about 4 samples at the start and 44 at the end; each must stay below a
    // quarter of the clip's own peak.
    const size_t in = sounds::SamplesFor(0.0001f), out = sounds::SamplesFor(0.001f);
    for (size_t i = 0; i < in; ++i) EXPECT_LT(std::abs(int(pcm.samples[i])), peak / 4) << "sample " << i;
    for (size_t i = 0; i < out; ++i)
      EXPECT_LT(std::abs(int(pcm.samples[pcm.samples.size() - 1 - i])), peak / 4) << "from the end " << i;
  });
  EXPECT_EQ(made, wanted);
}

TEST(Sounds, MakingAClipIsRepeatableAndLeavesTheGameRandomAlone) {
  // The same seed gives the same first draw. If Synthesise took even one number from the game's
  // generator, the draw after it would no longer equal `before`.
  platform::Random::InitState(99);
  const int before = platform::Random::Range(0, 1 << 30);
  platform::Random::InitState(99);
  auto a = sounds::Synthesise("explosion2");
  auto b = sounds::Synthesise("explosion2");
  EXPECT_EQ(platform::Random::Range(0, 1 << 30), before);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->samples, b->samples);
  EXPECT_FALSE(sounds::Synthesise("noSuchSound"));
}

TEST(Sounds, TheSoundTableGetsEveryClipAndTheDestroyGroup) {
  Engine engine;
  SoundBase* table = engine.scene().CreateObject("SoundBase")->AddComponent<SoundBase>();
  // A clip already in the table, with a wrong length: RegisterAll must correct the length, keep
  // the path and add no second "click".
  table->AddClip({"click", 9, "Sounds/click"});
  sounds::RegisterAll(*table);
  sounds::RegisterAll(*table);  // twice changes nothing
  EXPECT_EQ(table->clips.size(), sounds::Table().size());
  for (const auto& s : sounds::Table()) {
    const AudioClip* c = table->FindClip(s.name);
    ASSERT_TRUE(c) << s.name;
    EXPECT_FLOAT_EQ(c->length, s.length);
  }
  EXPECT_EQ(table->FindClip("click")->path, "Sounds/click");
  EXPECT_EQ(table->groups.at("destroy"), (std::vector<std::string>{"destroy1", "destroy2", "destroy3"}));
}

TEST(Sounds, WavImagesAreSixteenBitPcm) {
  auto pcm = sounds::Synthesise("click");
  ASSERT_TRUE(pcm);
  const std::vector<uint8_t> wav = sounds::ToWav(*pcm);
  // 44 bytes of header (12 for RIFF, 24 for the format chunk, 8 for the data chunk's head), then
  // two bytes per sample.
  ASSERT_EQ(wav.size(), 44 + pcm->samples.size() * 2);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  // WAV numbers are little-endian. Each byte is widened to unsigned before its shift, so the top
  // one cannot run into a sign bit.
  auto u32 = [&](size_t at) { return uint32_t(wav[at]) | uint32_t(wav[at + 1]) << 8 | uint32_t(wav[at + 2]) << 16 | uint32_t(wav[at + 3]) << 24; };
  EXPECT_EQ(u32(24), 44100u);
  EXPECT_EQ(u32(40), pcm->samples.size() * 2);
  // Sample 10 starts 20 bytes into the data, at bytes 64 and 65; the cast brings back its sign.
  EXPECT_EQ(int16_t(wav[44 + 20] | wav[45 + 20] << 8), pcm->samples[10]);
  // SDL reads it back as what was written.
  SDL_AudioSpec format;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  // SDL reads straight from `wav`, which must stay alive during the call. The 1 has SDL close the
  // stream itself, while `buf` is left for the caller to free.
  ASSERT_TRUE(SDL_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1, &format, &buf, &len));
  EXPECT_EQ(format.freq, 44100);
  EXPECT_EQ(format.channels, 1);
  EXPECT_EQ(len, pcm->samples.size() * 2);
  SDL_FreeWAV(buf);
}

}  // namespace
