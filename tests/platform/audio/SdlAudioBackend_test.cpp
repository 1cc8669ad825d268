#include "platform/audio/SdlAudioBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace {

// SDL reads its driver from the environment when the audio subsystem starts.
class SdlAudio : public ::testing::Test {
 protected:
  // Capturing starts before a backend is opened, so warnings given while opening are counted too.
  SdlAudio() { log.Capture(); }
  // Has to come before Open. The variable outlives the test, so each test sets its own and the 1
  // overwrites what the last one left.
  void UseDriver(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }
  int Warnings(const std::string& fragment) const {
    int n = 0;
    for (auto& e : log.Captured()) n += e.level == engine::LogLevel::Warning && e.text.find(fragment) != std::string::npos;
    return n;
  }
  // Waits (bounded) for a condition that the audio thread makes true in its own time.
  template <class Pred>
  static bool Eventually(Pred pred) {
    // The steady clock keeps the limit at ten seconds even if the system time is changed
    // meanwhile.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  // A member here outlives the backends, which the tests create as locals and which are given this
  // log.
  engine::Log log;
};

TEST_F(SdlAudio, DummyDevicePlaysStopsPausesAndLoops) {
  UseDriver("dummy");
  platform::SdlAudioBackend audio;
  ASSERT_TRUE(audio.Open(log));
  EXPECT_EQ(audio.DriverName(), "dummy");
  EXPECT_EQ(Warnings("no sound device"), 0);

  // Play returns a positive id for a started sound and 0 when it could not start one.
  const int music = audio.Play("bgm", true, 0.8f);
  ASSERT_GT(music, 0);
  EXPECT_TRUE(audio.IsPlaying(music));
  audio.Pause(music);
  // A paused sound counts as not playing, though its id stays good for Resume.
  EXPECT_FALSE(audio.IsPlaying(music));
  audio.Resume(music);
  EXPECT_TRUE(audio.IsPlaying(music));

  const int shot = audio.Play("shoot", false, 1);
  ASSERT_GT(shot, 0);
  EXPECT_NE(shot, music);
  EXPECT_TRUE(Eventually([&] { return !audio.IsPlaying(shot); })) << "a one-shot ends by itself";
  EXPECT_TRUE(audio.IsPlaying(music)) << "the loop goes on";
  audio.Stop(music);
  EXPECT_FALSE(audio.IsPlaying(music));
}

TEST_F(SdlAudio, UnknownClipsAndOddVolumesAreHandled) {
  UseDriver("dummy");
  platform::SdlAudioBackend audio;
  ASSERT_TRUE(audio.Open(log));
  EXPECT_FALSE(audio.HasClip("nope"));
  EXPECT_EQ(audio.Play("nope", false, 1), 0);
  // Volumes below, at and above the usual range, and NaN, must still start the sound.
  for (float v : {-3.f, 0.f, 7.f, std::numeric_limits<float>::quiet_NaN()}) {
    const int id = audio.Play("hum", true, v);
    EXPECT_GT(id, 0);
    audio.Stop(id);
  }
  audio.Stop(12345);  // never issued: ignored
  audio.Pause(0);
  EXPECT_FALSE(audio.IsPlaying(0));
}

TEST_F(SdlAudio, WhenChannelsRunOutTheOldestSoundGivesWayAndStaleIdsDoNothing) {
  UseDriver("dummy");
  platform::SdlAudioBackend::Options o;
  // Two channels make the third looping sound below take one away: a is the oldest, so it goes and
  // b stays.
  o.mixerChannels = 2;
  platform::SdlAudioBackend audio(o);
  ASSERT_TRUE(audio.Open(log));
  const int a = audio.Play("hum", true, 1), b = audio.Play("bgm", true, 1);
  const int c = audio.Play("scale_loop", true, 1);
  ASSERT_GT(c, 0);
  EXPECT_FALSE(audio.IsPlaying(a));
  EXPECT_TRUE(audio.IsPlaying(b));
  EXPECT_TRUE(audio.IsPlaying(c));
  // a's channel now plays c: stopping a must not silence c.
  audio.Stop(a);
  EXPECT_TRUE(audio.IsPlaying(c));
}

TEST_F(SdlAudio, DiskDriverReceivesTheSynthesisedSamples) {
  // The process id keeps test runs at the same time from sharing one file.
  const auto file = std::filesystem::temp_directory_path() / ("bx_audio_" + std::to_string(::getpid()) + ".raw");
  UseDriver("disk");
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    // The inner scope ends the backend before the file is removed.
    platform::SdlAudioBackend audio;
    ASSERT_TRUE(audio.Open(log));
    ASSERT_GT(audio.Play("explosion", false, 1), 0);
    // Reads the file from the start on each call, since the driver is still adding 16-bit samples
    // to it.
    auto loudest = [&] {
      std::ifstream in(file, std::ios::binary);
      int16_t v, best = 0;
      while (in.read(reinterpret_cast<char*>(&v), 2)) best = std::max<int16_t>(best, std::abs(v));
      return best;
    };
    EXPECT_TRUE(Eventually([&] { return loudest() > 3000; }));
  }
  unsetenv("SDL_DISKAUDIOFILE");
  std::filesystem::remove(file);
}

TEST_F(SdlAudio, WithoutADeviceItRunsSilentlyAndSaysSoOnce) {
  UseDriver("no-such-driver");
  platform::SdlAudioBackend audio;
  // Open reports the failure, but the object stays usable: it plays silently and still hands out
  // ids.
  EXPECT_FALSE(audio.Open(log));
  EXPECT_FALSE(audio.IsOpen());
  EXPECT_EQ(audio.DriverName(), "silent");
  EXPECT_EQ(Warnings("runs without sound"), 1);
  // Counted before anything is played, so the check at the end sees new warnings alone.
  const int warned = Warnings("no sound device");
  // Silent play keeps the bookkeeping: loops play until stopped, one-shots are over at once.
  const int loop = audio.Play("bgm", true, 1);
  ASSERT_GT(loop, 0);
  EXPECT_TRUE(audio.IsPlaying(loop));
  audio.Pause(loop);
  EXPECT_FALSE(audio.IsPlaying(loop));
  audio.Resume(loop);
  audio.Stop(loop);
  EXPECT_FALSE(audio.IsPlaying(loop));
  EXPECT_GT(audio.Play("shoot", false, 1), 0);
  EXPECT_EQ(Warnings("no sound device"), warned) << "playing does not repeat the warning";
}

TEST_F(SdlAudio, AudioSourcesDriveTheBackend) {
  UseDriver("dummy");
  platform::SdlAudioBackend audio;
  ASSERT_TRUE(audio.Open(log));
  // The scene reaches the backend through its services. It is declared after the backend and so is
  // destroyed before it.
  engine::Scene scene(engine::SceneServices{&log, nullptr, &audio});
  auto& src = scene.CreateObject("Music").AddComponent<engine::AudioSource>();
  src.clip = "backgroundMusic";
  src.loop = true;
  src.Play();
  EXPECT_TRUE(src.IsPlaying());
  src.Pause();
  EXPECT_FALSE(src.IsPlaying());
  src.UnPause();
  EXPECT_TRUE(src.IsPlaying());
  src.Stop();
  EXPECT_FALSE(src.IsPlaying());
}

}  // namespace

TEST_F(SdlAudio, ADeviceOpenedOnFirstPlayWaitsForASoundItHas) {
  UseDriver("dummy");
  platform::SdlAudioBackend audio;
  audio.OpenOnFirstPlay(log);
  EXPECT_FALSE(audio.IsOpen()) << "nothing played yet";
  audio.Play("no-such-clip", false, 1);
  EXPECT_FALSE(audio.IsOpen()) << "a clip it cannot play opens nothing";
  EXPECT_GT(audio.Play("explosion", false, 1), 0);
  EXPECT_TRUE(audio.IsOpen());
  EXPECT_EQ(audio.DriverName(), "dummy");
}
