/*
 * Asks a render::TextCache for laid-out strings and judges reuse by its miss counter, release by
 * its entry count and the layout itself by the measured box. EndFrame marks the end of a frame,
 * which is what the reuse and release tests step through.
 */
#include "render/TextCache.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCache, SameTextAndStyleIsShapedOnce) {
  render::TextCache cache;
  render::TextStyle style;
  style.sizePx = 20;
  const auto& a = cache.Get("设备 Device", style);
  cache.EndFrame();
  const auto& b = cache.Get("设备 Device", style);
  EXPECT_EQ(a.layout, b.layout);
  EXPECT_EQ(cache.Misses(), 1u);
  style.bold = true;
  cache.Get("设备 Device", style);
  style.bold = false;
  style.sizePx = 21;
  cache.Get("设备 Device", style);
  EXPECT_EQ(cache.Misses(), 3u) << "weight and size are part of the key";
}

TEST(TextCache, BiggerTextIsWiderAndTaller) {
  render::TextCache cache;
  render::TextStyle small, big;
  small.sizePx = 12;
  big.sizePx = 36;
  // Copied rather than held by reference, so the second Get cannot disturb the first result.
  const auto s = cache.Get("Brevantix 训练", small);
  const auto b = cache.Get("Brevantix 训练", big);
  EXPECT_GT(s.width, 0);
  EXPECT_NEAR(b.width / s.width, 3, 0.3);
  EXPECT_GT(b.height, 2.5 * s.height);
}

TEST(TextCache, UnusedLayoutsAreReleasedButLiveOnesStay) {
  render::TextCache cache;
  render::TextStyle style;
  for (int i = 0; i < 1000; ++i) {
    cache.Get("timer " + std::to_string(i), style);
    cache.Get("title", style);
    cache.EndFrame();
  }
  // Without release there would be 1001 entries here: 1000 timer strings and one title.
  EXPECT_LT(cache.Size(), 400u);
  const auto misses = cache.Misses();
  cache.Get("title", style);
  EXPECT_EQ(cache.Misses(), misses) << "a label used every frame is kept";
}

TEST(TextCache, InvalidUtf8IsShownWithReplacements) {
  render::TextCache cache;
  render::TextStyle style;
  // The literal is split because c and d are hex digits and would otherwise join the \xfe escape.
  const auto& box = cache.Get("ab\xff\xfe" "cd", style);
  EXPECT_GT(box.width, cache.Get("abcd", style).width);
  EXPECT_TRUE(g_utf8_validate(pango_layout_get_text(box.layout), -1, nullptr));
}

}  // namespace
