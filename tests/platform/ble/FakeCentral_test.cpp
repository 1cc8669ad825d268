#include "platform/ble/FakeCentral.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::ble;

namespace {

class FakeCentralTest : public ::testing::Test {
 protected:
  void Subscribe(const std::string& address) {
    fake.Connect(address, {[this](auto& a, auto& s, auto& c) { events.push_back("char " + a + " " + s + " " + c); },
                           [this](auto& a) { events.push_back("lost " + a); }});
    fake.Subscribe(address, "svc", "chr",
                   {[this](auto& a, auto& c) { events.push_back("subscribed " + a + " " + c); },
                    [this](auto& a, auto&, const Bytes& b) { events.push_back("data " + a + " " + std::to_string(b.size())); }});
  }
  FakeCentral fake;
  std::vector<std::string> events;
};

TEST_F(FakeCentralTest, CallbacksWaitForPollAndKeepTheirOrder) {
  Subscribe("AA");
  EXPECT_TRUE(fake.Discover("AA", "svc", "chr"));
  EXPECT_TRUE(fake.CompleteSubscribe("AA", "chr"));
  EXPECT_TRUE(fake.Notify("AA", "chr", {1, 2, 3}));
  EXPECT_TRUE(fake.Notify("AA", "chr", {}));
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(fake.PendingCallbacks(), 4u);
  fake.Poll();
  EXPECT_EQ(events, (std::vector<std::string>{"char AA svc chr", "subscribed AA chr", "data AA 3", "data AA 0"}));
}

TEST_F(FakeCentralTest, OnlyCallbacksARealCentralWouldStillHoldFire) {
  EXPECT_FALSE(fake.SucceedInitialize()) << "nothing initialising";
  EXPECT_FALSE(fake.Advertise("AA", "x")) << "not scanning";
  EXPECT_FALSE(fake.Discover("AA", "s", "c")) << "not connected";
  EXPECT_FALSE(fake.CompleteWrite("c"));
  Subscribe("AA");
  EXPECT_FALSE(fake.Notify("AA", "chr", {1})) << "subscription not completed yet";
  EXPECT_FALSE(fake.Notify("BB", "chr", {1}));
  fake.CompleteSubscribe("AA", "chr");
  EXPECT_TRUE(fake.IsSubscribed("AA", "chr"));
  EXPECT_TRUE(fake.DropLink("AA"));
  EXPECT_FALSE(fake.IsSubscribed("AA", "chr"));
  EXPECT_FALSE(fake.Notify("AA", "chr", {1})) << "a dropped link notifies nothing";
  fake.Poll();
  EXPECT_EQ(events, (std::vector<std::string>{"subscribed AA chr", "lost AA"}));
}

TEST_F(FakeCentralTest, WhatACallbackScriptsWaitsForTheNextPoll) {
  fake.Initialize({[this] {
                     events.push_back("init");
                     fake.Scan({}, {[this](auto& a, auto& n) { events.push_back("found " + a + n); }, {}});
                     fake.Advertise("AA", "V");
                   },
                   {}});
  fake.SucceedInitialize();
  EXPECT_FALSE(fake.SucceedInitialize()) << "exactly one answer per Initialize";
  fake.Poll();
  EXPECT_EQ(events, (std::vector<std::string>{"init"}));
  fake.Poll();
  EXPECT_EQ(events, (std::vector<std::string>{"init", "found AAV"}));
  EXPECT_EQ(fake.Ops(), (std::vector<std::string>{"Initialize", "Scan"}));
}

TEST_F(FakeCentralTest, CompletionsGoToTheOldestWaitingRequest) {
  std::vector<std::string> done;
  fake.Write("A", "s", "c", {1}, true, [&](auto& c) { done.push_back("w1 " + c); });
  fake.Write("B", "s", "c", {2}, false, [&](auto& c) { done.push_back("w2 " + c); });
  fake.Read("A", "s", "c", [&](auto& c, const Bytes& b) { done.push_back("r " + c + std::to_string(b.size())); });
  fake.CompleteWrite("c");
  fake.CompleteRead("c", {9, 9});
  fake.CompleteWrite("c");
  fake.Poll();
  EXPECT_EQ(done, (std::vector<std::string>{"w1 c", "r c2", "w2 c"}));
  ASSERT_EQ(fake.calls.size(), 3u);
  EXPECT_TRUE(fake.calls[0].withResponse);
  EXPECT_EQ(fake.calls[1].data, (Bytes{2}));
}

}  // namespace
