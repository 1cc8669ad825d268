/*
 * Plays sequences of numbers, one per frame, into DYKeyMode and checks the word that each call to
 * CondrolDouyin returns: "." for a short squeeze, "-" for a long one, ".." and ".-" for a short
 * one followed by another. The object carries its state and a frame count from call to call, so
 * both the order and the number of values matter. A table pins the exact frame at each limit, and
 * random runs then check the general rules.
 */
#include "app/video/DYKeyMode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Feeds the values and returns the words, one per call.
std::vector<std::string> Feed(DYKeyMode& d, const std::vector<int>& values) {
  // The object is taken by reference, so a later Feed goes on from the state in which this one
  // ended.
  std::vector<std::string> words;
  for (int v : values) words.push_back(d.CondrolDouyin(v));
  return words;
}

// The parentheses matter: with braces the vector would hold the two numbers n and value instead of
// n copies.
std::vector<int> Frames(int value, int n) { return std::vector<int>(static_cast<size_t>(n), value); }
std::vector<int> Cat(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The (index, word) pairs of the calls that returned something other than "none".
std::vector<std::pair<size_t, std::string>> Words(const std::vector<std::string>& words) {
  std::vector<std::pair<size_t, std::string>> out;
  for (size_t i = 0; i < words.size(); ++i)
    if (words[i] != "none") out.emplace_back(i, words[i]);
  return out;
}

TEST(DYKeyMode, StartsIdleWithNoDelay) {
  DYKeyMode d;
  EXPECT_EQ(d.key_state, "idle");
  EXPECT_EQ(d.delay, 0);
}

TEST(DYKeyMode, DelayCountsCallsSinceTheLastChangeOfState) {
  DYKeyMode d;
  d.CondrolDouyin(0);
  d.CondrolDouyin(0);
  // The call that changes the state counts as the first in the new one, so delay goes 2, then 1,
  // then 2 here and is not 0 after a change.
  EXPECT_EQ(d.delay, 2);
  d.CondrolDouyin(1);
  EXPECT_EQ(d.key_state, "start");
  EXPECT_EQ(d.delay, 1);
  d.CondrolDouyin(1);
  EXPECT_EQ(d.delay, 2);
}

// Indexes count from 0 over the whole sequence. After 41 pressed frames, 0 to 40, the release is
// call 41, where "-" is expected.
struct Gesture {
  const char* name;
  std::vector<int> values;
  std::vector<std::pair<size_t, std::string>> expected;  // the call index of each word
};

TEST(DYKeyMode, GesturesGiveTheirWordOnTheRightFrame) {
  // Two rules lie behind the later rows. A long squeeze needs one more released frame after its
  // release before a new one counts, while ".." is ready at once: released at call 6, pressed
  // again at call 7. A negative value depends on the state: it is released in idle and end_1, but
  // held during either squeeze.
  const std::vector<Gesture> table{
      // A squeeze of 40 pressed frames is short: "." on the 21st released frame after the release frame.
      {"40 pressed frames is short", Cat({Frames(1, 40), Frames(0, 22)}), {{40 + 21, "."}}},
      {"41 pressed frames is long, on the release frame", Cat({Frames(1, 41), Frames(0, 3)}), {{41, "-"}}},
      {"1 pressed frame is short", Cat({Frames(1, 1), Frames(0, 22)}), {{1 + 21, "."}}},
      {"no word on the 20th frame after the release", Cat({Frames(1, 5), Frames(0, 21)}), {}},
      {"a press on the 21st frame is the second squeeze",
       Cat({Frames(1, 5), Frames(0, 21), Frames(1, 3), Frames(0, 2)}), {{5 + 21 + 3, ".."}}},
      {"second squeeze of 40 frames: ..", Cat({Frames(1, 3), Frames(0, 4), Frames(1, 40), Frames(0, 1)}),
       {{3 + 4 + 40, ".."}}},
      {"second squeeze of 41 frames: .-", Cat({Frames(1, 3), Frames(0, 4), Frames(1, 41), Frames(0, 1)}),
       {{3 + 4 + 41, ".-"}}},
      {"a squeeze right after a long one's release is swallowed",
       Cat({Frames(1, 50), Frames(0, 1), Frames(1, 10), Frames(0, 30)}), {{50, "-"}}},
      {"after a long squeeze, one released frame is enough to start again",
       Cat({Frames(1, 50), Frames(0, 2), Frames(1, 10), Frames(0, 22)}), {{50, "-"}, {50 + 2 + 10 + 21, "."}}},
      {"no third squeeze: a squeeze after .. starts a new word",
       Cat({Frames(1, 2), Frames(0, 2), Frames(1, 2), Frames(0, 1), Frames(1, 2), Frames(0, 22)}),
       {{6, ".."}, {7 + 2 + 21, "."}}},
      {"negative values in idle never start a squeeze", Cat({Frames(-1, 30), Frames(-5, 30)}), {}},
      {"a negative value while held counts as squeezed", Cat({Frames(1, 1), Frames(-1, 45), Frames(0, 1)}),
       {{46, "-"}}},
      {"a negative value in end_1 counts as released", Cat({Frames(1, 3), Frames(0, 1), Frames(-1, 21)}),
       {{3 + 21, "."}}},
      {"a negative value in end_2 counts as squeezed",
       Cat({Frames(1, 3), Frames(0, 1), Frames(1, 1), Frames(-1, 45), Frames(0, 1)}), {{3 + 1 + 1 + 45, ".-"}}},
      {"values above 1 squeeze", Cat({Frames(7, 3), Frames(0, 22)}), {{3 + 21, "."}}},
  };
  for (const auto& g : table) {
    // A new object for each row, so an unfinished gesture cannot spill into the next.
    DYKeyMode d;
    EXPECT_EQ(Words(Feed(d, g.values)), g.expected) << g.name;
  }
}

TEST(DYKeyMode, StatesStayAmongTheFiveItMovesBetween) {
  // The fixed seed makes a failure repeatable. Runs of 1 to 60 frames fall on both sides of the
  // 40-frame limit.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> value(-3, 3), run(1, 60);
  DYKeyMode d;
  for (int i = 0; i < 2000; ++i) {
    // A second number is drawn only if the first is not positive, so the three kinds of input are
    // mixed unevenly.
    const int v = value(rng) > 0 ? 1 : value(rng) < -1 ? -1 : 0;
    for (int n = run(rng); n > 0; --n) {
      const std::string w = d.CondrolDouyin(v);
      ASSERT_TRUE(w == "none" || w == "." || w == "-" || w == ".." || w == ".-") << w;
      ASSERT_TRUE(d.key_state == "idle" || d.key_state == "start" || d.key_state == "end_1" ||
                  d.key_state == "end_2" || d.key_state == "waiting_free")
          << d.key_state;
      // Even a call that changes the state has already been counted, so delay is at least 1 after
      // any call.
      ASSERT_GE(d.delay, 1);
    }
  }
}

// Random gestures, each followed by a pause long enough to end it: each gives exactly one word, the right one.
TEST(DYKeyMode, ExactlyOneWordPerGesture) {
  std::mt19937 rng(7);
  // The ranges stop at the limits: 40 is the longest short squeeze and 41 the shortest long one. A
  // gap of up to 20 frames ends before the "." would be given, so the second squeeze still belongs
  // to the first.
  std::uniform_int_distribution<int> kind(0, 3), shortLen(1, 40), longLen(41, 90), gap(1, 20);
  DYKeyMode d;
  for (int i = 0; i < 500; ++i) {
    std::vector<int> values;
    std::string want;
    switch (kind(rng)) {
      // The 25 released frames are more than the 22 a single short squeeze needs: the release
      // frame and 21 after it.
      case 0: values = Cat({Frames(1, shortLen(rng)), Frames(0, 25)}), want = "."; break;
      case 1: values = Cat({Frames(1, longLen(rng)), Frames(0, 25)}), want = "-"; break;
      case 2:
        values = Cat({Frames(1, shortLen(rng)), Frames(0, gap(rng)), Frames(1, shortLen(rng)), Frames(0, 25)});
        want = "..";
        break;
      default:
        values = Cat({Frames(1, shortLen(rng)), Frames(0, gap(rng)), Frames(1, longLen(rng)), Frames(0, 25)});
        want = ".-";
    }
    auto words = Words(Feed(d, values));
    ASSERT_EQ(words.size(), 1u) << "gesture " << i;
    EXPECT_EQ(words[0].second, want);
    // One object serves all the gestures, so each must leave it idle or the next would start in
    // the wrong state.
    ASSERT_EQ(d.key_state, "idle");
  }
}

TEST(DYKeyMode, UnknownStateWordStaysAndSaysNothing) {
  DYKeyMode d;
  // The state is a public text and can be set to anything. A word that no rule matches is left as
  // it is, even by a press or a release, and does not fall back to idle.
  d.key_state = "key_long";
  EXPECT_EQ(d.CondrolDouyin(1), "none");
  EXPECT_EQ(d.CondrolDouyin(0), "none");
  EXPECT_EQ(d.key_state, "key_long");
}

}  // namespace
