// The libsecret backend against a real gnome-keyring in a private D-Bus session (Keyring*), and with no session
// bus to reach at all (NoSecretService*); run-keyring.sh starts each case in its environment.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/secret/LibsecretStore.h"

namespace {

bool InPrivateKeyringSession() { return std::getenv("BX_KEYRING_SESSION") != nullptr; }

class KeyringStore : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!InPrivateKeyringSession()) GTEST_SKIP() << "needs run-keyring.sh keyring (a private gnome-keyring)";
    std::string why;
    store.Clear("password", &why);
    other.Clear("password", &why);
  }
  platform::LibsecretStore store{"brevantix-test"};
  platform::LibsecretStore other{"brevantix-other"};
};

TEST_F(KeyringStore, StoresLooksUpReplacesAndClears) {
  std::string why = "untouched";
  EXPECT_FALSE(store.Lookup("password", &why).has_value());
  EXPECT_EQ(why, "") << "nothing stored is not a failure";

  ASSERT_TRUE(store.Store("password", "first pw", &why)) << why;
  EXPECT_EQ(store.Lookup("password", &why).value_or("<none>"), "first pw");

  // A password is any text: spaces, CJK, quotes.
  const std::string second = "密码 \"two\" 2";
  ASSERT_TRUE(store.Store("password", second, &why)) << why;
  EXPECT_EQ(store.Lookup("password", &why).value_or("<none>"), second);

  ASSERT_TRUE(store.Clear("password", &why)) << why;
  EXPECT_FALSE(store.Lookup("password", &why).has_value());
  EXPECT_TRUE(store.Clear("password", &why)) << "clearing nothing is fine";
}

TEST_F(KeyringStore, ApplicationsAndKeysDoNotMix) {
  std::string why;
  ASSERT_TRUE(store.Store("password", "mine", &why)) << why;
  ASSERT_TRUE(other.Store("password", "theirs", &why)) << why;
  ASSERT_TRUE(store.Store("token", "tok", &why)) << why;
  EXPECT_EQ(store.Lookup("password", &why).value_or(""), "mine");
  EXPECT_EQ(other.Lookup("password", &why).value_or(""), "theirs");
  ASSERT_TRUE(store.Clear("password", &why));
  EXPECT_EQ(other.Lookup("password", &why).value_or(""), "theirs");
  EXPECT_EQ(store.Lookup("token", &why).value_or(""), "tok");
  store.Clear("token", &why);
}

// Fails at once rather than waiting for an unlock prompt nobody can answer.
TEST(NoSecretService, EveryCallFailsWithTheReason) {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const bool noBus = bus && std::string(bus).find("/nonexistent") != std::string::npos;
  if (!noBus && !std::getenv("BX_NO_KEYRING_SESSION"))
    GTEST_SKIP() << "needs run-keyring.sh nobus or nokeyring";
  platform::LibsecretStore store{"brevantix-test"};
  std::string why;
  EXPECT_FALSE(store.Store("password", "pw", &why));
  std::printf("store refused: %s\n", why.c_str());
  EXPECT_FALSE(why.empty());
  why.clear();
  EXPECT_FALSE(store.Lookup("password", &why).has_value());
  EXPECT_FALSE(why.empty());
  why.clear();
  EXPECT_FALSE(store.Clear("password", &why));
  EXPECT_FALSE(why.empty());
}

}  // namespace
