/*
 * Checks the synthesiser that makes sound clips from their names as float samples at a requested
 * rate. The tests inspect the samples themselves for loudness, range, length and clean ends, so no
 * sound device is needed. The last ones cover names and rates that give no samples, and clips
 * registered or aliased at run time.
 */
#include "platform/audio/ClipSynth.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Root of the mean square, a measure of loudness: samples of 0.5 and -0.5 give 0.5. An empty clip
// gives 0 instead of a division by zero.
double Rms(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += double(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / s.size());
}

TEST(ClipSynth, EveryClipTheGamesNameIsAudibleAndInRange) {
  platform::ClipSynth synth;
  for (const char* name : {"shoot", "bullet", "explosion", "boom", "hit", "die", "flap", "swoosh", "score", "point",
                           "success", "perfect", "combo1", "fall", "start", "scale_intro", "scale_loop", "bgm",
                           "backgroundMusic", "backgroundMusicClip", "click"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(synth.Has(name));
    const auto s = synth.Make(name, 22050);
    ASSERT_FALSE(s.empty());
    EXPECT_GT(Rms(s), 0.02);
    // Written so that a NaN fails as well, since any comparison with it is false.
    for (float v : s) ASSERT_TRUE(v >= -1 && v <= 1) << v;
    if (!synth.Loops(name)) {
      EXPECT_LT(s.size(), 22050u * 2) << "effects are short";
      EXPECT_LT(std::fabs(s.back()), 0.01) << "ends without a click";
    }
  }
}

TEST(ClipSynth, LoopsJoinSeamlessly) {
  platform::ClipSynth synth;
  for (const char* name : {"bgm", "scale_loop"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(synth.Loops(name));
    const auto s = synth.Make(name, 44100);
    // The step from the last sample back to the first is no bigger than an ordinary step inside the clip.
    double biggest = 0;
    // Starts at 1 because each step is measured from the sample before it.
    for (size_t i = 1; i < s.size(); ++i) biggest = std::max(biggest, double(std::fabs(s[i] - s[i - 1])));
    EXPECT_LE(std::fabs(s.front() - s.back()), biggest + 1e-6);
  }
}

TEST(ClipSynth, DurationFollowsTheSampleRate) {
  platform::ClipSynth synth;
  const auto a = synth.Make("explosion", 22050), b = synth.Make("explosion", 44100);
  // Twice the rate means twice the samples; the margin allows for rounding to whole samples.
  EXPECT_NEAR(double(b.size()) / a.size(), 2, 0.01);
}

TEST(ClipSynth, UnknownNamesAndBadRatesGiveNothing) {
  platform::ClipSynth synth;
  EXPECT_FALSE(synth.Has("no-such-clip"));
  EXPECT_TRUE(synth.Make("no-such-clip", 44100).empty());
  EXPECT_TRUE(synth.Make("shoot", 0).empty());
}

TEST(ClipSynth, ClipsCanBeAddedAndAliasedByName) {
  platform::ClipSynth synth;
  // An alias is resolved when it is looked up, not when it is made, which is why laser exists once
  // zap is registered.
  synth.Alias("laser", "zap");  // the target may come later
  EXPECT_FALSE(synth.Has("laser"));
  synth.Register("zap", [](int rate) { return std::vector<float>(rate / 10, 0.5f); });
  EXPECT_TRUE(synth.Has("laser"));
  EXPECT_EQ(synth.Make("laser", 1000).size(), 100u);
  const auto names = synth.Names();
  EXPECT_NE(std::find(names.begin(), names.end(), "laser"), names.end());
  // A loop of aliases is refused quietly rather than hanging.
  synth.Alias("a", "b");
  synth.Alias("b", "a");
  EXPECT_FALSE(synth.Has("a"));
  // Re-registering a name replaces an alias of it.
  synth.Register("laser", [](int) { return std::vector<float>(3, 0.1f); });
  // Three samples instead of 1000 / 10 = 100 show that laser no longer leads to zap.
  EXPECT_EQ(synth.Make("laser", 1000).size(), 3u);
}

}  // namespace
