#include "app/protocol/DataText.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(DataText, SplitKeepsEmptyItemsAndTrimsNothing) {
  struct Case {
    std::string text;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"a,b,", {"a", "b", ""}},
      {"", {""}},
      {",", {"", ""}},
      {" a , b", {" a ", " b"}},
      {"uuid,25,1,128", {"uuid", "25", "1", "128"}},
  };
  for (const auto& c : cases) {
    const DataItems items = DataText::Split(c.text);
    ASSERT_EQ(items.size(), c.items.size()) << c.text;
    for (size_t i = 0; i < c.items.size(); ++i) EXPECT_EQ(items[i], c.items[i]) << c.text << " item " << i;
    EXPECT_EQ(DataText::SplitAll(c.text), c.items) << c.text;
  }
}

TEST(DataText, SplitCountsItemsBeyondTheViewedOnes) {
  std::string text = "u";
  for (int i = 0; i < 40; ++i) text += ",7";
  const DataItems items = DataText::Split(text);
  EXPECT_EQ(items.size(), 41u);
  EXPECT_EQ(items[15], "7");
  EXPECT_EQ(items[16], "") << "items past the views read as empty, never out of range";
  EXPECT_EQ(items[1000], "");
}

TEST(DataText, ParseByteAcceptsOnlyUnsignedDecimalBytes) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  const Case cases[] = {
      {"0", true, 0},       {"255", true, 255},   {"007", true, 7},       {"256", false, 0},
      {"-1", false, 0},     {"-0", false, 0},     {"+1", false, 0},       {" 1", false, 0},
      {"1 ", false, 0},     {"", false, 0},       {"1a", false, 0},       {"0x10", false, 0},
      {"99999999999999999999999", false, 0},      {"1.0", false, 0},
  };
  for (const auto& c : cases) {
    int v = -5;
    EXPECT_EQ(DataText::ParseByte(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(DataText, ParseIntegerUsesStandardIntegerSyntax) {
  struct Case {
    const char* text;
    std::optional<int64_t> value;
  };
  const Case cases[] = {
      {"24", 24},
      {" 24 ", 24},
      {"\t+7\n", 7},
      {"-1", -1},
      {"-0", 0},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"+", std::nullopt},
      {"- 1", std::nullopt},
      {"1 2", std::nullopt},
      {"12x", std::nullopt},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"184467440737095516160", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DataText::ParseInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(DataText, FrameTextIsTheUuidThenOneDecimalItemPerByte) {
  const std::vector<uint8_t> bytes{0x19, 0x01, 0x80, 0x00, 0xff};
  EXPECT_EQ(DataText::FrameText("uuid", bytes), "uuid,25,1,128,0,255");
  EXPECT_EQ(DataText::FrameText("uuid", std::vector<uint8_t>{}), "uuid");
}

}  // namespace
