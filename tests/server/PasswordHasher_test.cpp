#include "server/PasswordHasher.h"

#include <gtest/gtest.h>

namespace {

TEST(PasswordHasher, DefaultsToTheOwaspArgon2idCost) {
  const server::PasswordHasher hasher;
  EXPECT_EQ(hasher.Params().memoryKib, 19456u);
  EXPECT_EQ(hasher.Params().passes, 2u);
  EXPECT_EQ(hasher.Params().lanes, 1u);
  const std::string hash = hasher.Hash("correct horse");
  EXPECT_TRUE(hash.starts_with("$argon2id$v=19$m=19456,t=2,p=1$")) << hash;
  EXPECT_TRUE(hasher.Verify(hash, "correct horse"));
  EXPECT_FALSE(hasher.Verify(hash, "correct horsf"));
  EXPECT_FALSE(hasher.NeedsRehash(hash));
}

TEST(PasswordHasher, SaltsEveryHash) {
  const server::PasswordHasher hasher(server::Argon2Params::Fast());
  const auto a = hasher.Hash("same");
  const auto b = hasher.Hash("same");
  EXPECT_NE(a, b);
  EXPECT_TRUE(hasher.Verify(a, "same"));
  EXPECT_TRUE(hasher.Verify(b, "same"));
  EXPECT_EQ(a.find("same"), std::string::npos);
}

TEST(PasswordHasher, RejectsWrongAndMalformedInput) {
  const server::PasswordHasher hasher(server::Argon2Params::Fast());
  const auto hash = hasher.Hash(std::string("with\0nul", 8));
  EXPECT_TRUE(hasher.Verify(hash, std::string("with\0nul", 8)));
  EXPECT_FALSE(hasher.Verify(hash, "with"));
  EXPECT_FALSE(hasher.Verify(hash, ""));
  for (const char* bad : {"", "plain", "$argon2id$", "$argon2i$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaA", "$2b$10$abcdefghijklmnopqrstuv"})
    EXPECT_FALSE(hasher.Verify(bad, "plain")) << bad;
}

TEST(PasswordHasher, NoticesHashesMadeWithAnotherCost) {
  const server::PasswordHasher cheap(server::Argon2Params::Fast());
  const server::PasswordHasher other({16, 1, 1});
  const auto hash = cheap.Hash("secret");
  EXPECT_FALSE(cheap.NeedsRehash(hash));
  EXPECT_TRUE(other.NeedsRehash(hash));
  EXPECT_TRUE(other.Verify(hash, "secret"));  // parameters travel with the hash
  EXPECT_TRUE(cheap.NeedsRehash("garbage"));
}

TEST(PasswordHasher, RefusesAnUnusableCost) {
  EXPECT_THROW(server::PasswordHasher({4, 1, 1}), std::invalid_argument);
  EXPECT_THROW(server::PasswordHasher({64, 0, 1}), std::invalid_argument);
  EXPECT_THROW(server::PasswordHasher({64, 1, 0}), std::invalid_argument);
}

}  // namespace
