#include "server/InputRules.h"

#include <gtest/gtest.h>

#include <array>

#include "server/RequestJson.h"
#include "server/SecureRandom.h"

namespace {

using server::InputRules;
using server::RequestJson;

TEST(InputRules, CountsCharactersOfUtf8) {
  EXPECT_EQ(InputRules::Characters(""), 0u);
  EXPECT_EQ(InputRules::Characters("abcde"), 5u);
  EXPECT_EQ(InputRules::Characters("\xe7\x94\xa8\xe6\x88\xb7"), 2u);
  EXPECT_EQ(InputRules::Characters("\xf0\x9f\x98\x80!"), 2u);
}

TEST(InputRules, PrintableRejectsControls) {
  EXPECT_TRUE(InputRules::Printable("plain text, with 'quotes' and \xe4\xb8\xad"));
  for (const std::string& bad : {std::string("a\0b", 3), std::string("tab\there"), std::string("cr\r"),
                                std::string("del\x7f"), std::string("c1\xc2\x85")})
    EXPECT_FALSE(InputRules::Printable(bad)) << bad;
}

TEST(InputRules, Emails) {
  for (const char* ok : {"a@b", "first.last+tag@example.co.uk", "X@Y.Z", "\xe7\x94\xa8@example.cn"})
    EXPECT_TRUE(InputRules::Email(ok)) << ok;
  for (const char* bad : {"", "plain", "@example.com", "me@", "a@b@c", "a b@c.d", "a@b.c\r\nBcc: x@y", "<a@b.c>",
                          "a@b.c,d@e.f", "a@b.c;d@e.f", "\"a\"@b.c", "a@[1.2.3.4]", "a\\@b.c"})
    EXPECT_FALSE(InputRules::Email(bad)) << bad;
  EXPECT_FALSE(InputRules::Email(std::string(250, 'a') + "@b.cd"));
  EXPECT_TRUE(InputRules::SameEmail("Ann@Example.com", "ann@example.COM"));
  EXPECT_FALSE(InputRules::SameEmail("ann@example.com", "ann@example.co"));
  EXPECT_FALSE(InputRules::SameEmail("ann@example.com", "ann@exampl\xc3\xa9.com"));
}

TEST(InputRules, LogTextIsQuotedEscapedAndCut) {
  EXPECT_EQ(InputRules::ForLog("bob"), "'bob'");
  EXPECT_EQ(InputRules::ForLog("a'b\nc"), "'a\\x27b\\x0ac'");
  EXPECT_EQ(InputRules::ForLog(std::string(100, 'x')), "'" + std::string(64, 'x') + "...'");
}

TEST(InputRules, LogTextIsCutBetweenCharactersAndC1ControlsAreEscaped) {
  std::string zhong;
  for (int i = 0; i < 22; ++i) zhong += "\xe4\xb8\xad";  // a valid 22-character user name, 66 bytes
  std::string first21;
  for (int i = 0; i < 21; ++i) first21 += "\xe4\xb8\xad";
  EXPECT_EQ(InputRules::ForLog(zhong), "'" + first21 + "...'");
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\xc2\x85" "b", "'a\\u0085b'"},            // NEL
      {"\xc2\x9b[31m", "'\\u009b[31m'"},           // CSI
      {"\xc2\x80\xc2\x9f", "'\\u0080\\u009f'"},
      {"\xc2\xa0\xc3\xa9", "'\xc2\xa0\xc3\xa9'"},  // no-break space and é stay as they are
  };
  for (const auto& c : cases) EXPECT_EQ(InputRules::ForLog(c.in), c.out);
  // A C1 control whose second byte lies beyond the cut is cut away whole.
  const std::string edge = std::string(63, 'x') + "\xc2\x85";
  EXPECT_EQ(InputRules::ForLog(edge), std::string("'").append(63, 'x').append("...'"));
}

TEST(RequestJson, DepthLimitIgnoresBracketsInsideStrings) {
  EXPECT_TRUE(RequestJson::DepthWithin(R"({"a":[1,[2]]})", 3));
  EXPECT_FALSE(RequestJson::DepthWithin(R"({"a":[1,[2]]})", 2));
  EXPECT_TRUE(RequestJson::DepthWithin(R"({"a":"[[[[[[[[{{{{{{"})", 1));
  EXPECT_TRUE(RequestJson::DepthWithin(R"({"a":"\"[[[[\\"})", 1));
  EXPECT_FALSE(RequestJson::DepthWithin(std::string(17, '['), 16));
  EXPECT_FALSE(RequestJson::ParseObject(std::string(100000, '['), 16));
  EXPECT_TRUE(RequestJson::ParseObject(R"({"a":{"b":1}})", 16));
  EXPECT_FALSE(RequestJson::ParseObject("[1]", 16));
}

TEST(RequestJson, MemberTypeChecks) {
  const auto j = nlohmann::json::parse(R"({"s":"x","i":2147483647,"big":2147483648,"neg":-5,"f":1.0,"b":true,"n":null})");
  EXPECT_TRUE(RequestJson::TextsOrAbsent(j, {"s", "missing"}));
  EXPECT_FALSE(RequestJson::TextsOrAbsent(j, {"s", "i"}));
  EXPECT_FALSE(RequestJson::TextsOrAbsent(j, {"n"}));
  EXPECT_TRUE(RequestJson::Int32sOrAbsent(j, {"i", "neg", "missing"}));
  EXPECT_FALSE(RequestJson::Int32sOrAbsent(j, {"big"}));
  EXPECT_TRUE(RequestJson::Int64sOrAbsent(j, {"big"}));
  EXPECT_FALSE(RequestJson::Int64sOrAbsent(j, {"f"}));
  EXPECT_FALSE(RequestJson::Int64sOrAbsent(j, {"b"}));
}

TEST(SecureRandom, CodesUseTheAlphabetEvenly) {
  // 32,000 symbols: each of the 32 expected 1,000 times; far outside [800, 1200] means a bias.
  std::array<int, 256> seen{};
  for (int i = 0; i < 8000; ++i)
    for (char c : server::SecureRandom::Code(4)) ++seen[static_cast<unsigned char>(c)];
  for (char c : server::SecureRandom::kCodeAlphabet) {
    EXPECT_GT(seen[static_cast<unsigned char>(c)], 800) << c;
    EXPECT_LT(seen[static_cast<unsigned char>(c)], 1200) << c;
  }
  int total = 0;
  for (int n : seen) total += n;
  EXPECT_EQ(total, 32000);
  EXPECT_EQ(server::SecureRandom::kCodeAlphabet.size(), 32u);
  EXPECT_EQ(server::SecureRandom::Hex(16).size(), 32u);
  EXPECT_NE(server::SecureRandom::Hex(16), server::SecureRandom::Hex(16));
}

}  // namespace
