#include "platform/http/FakeHttpClient.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(FakeHttpClient, ResponderAnswersAtTheNextPollNotInsideSend) {
  FakeHttpClient fake;
  fake.SetResponder([](const HttpRequest& r) -> std::optional<HttpResponse> {
    if (r.url.find("/hang") != std::string::npos) return std::nullopt;
    return FakeHttpClient::Ok("{\"u\":\"" + r.url + "\"}");
  });
  HttpRequest a;
  a.url = "http://x/a";
  HttpRequest h;
  h.url = "http://x/hang";
  HttpTransfer ta = fake.Send(a);
  HttpTransfer th = fake.Send(h);
  EXPECT_FALSE(ta.Done());
  fake.Poll();
  ASSERT_TRUE(ta.Done());
  EXPECT_EQ(ta.Response().body, "{\"u\":\"http://x/a\"}");
  EXPECT_EQ(ta.Response().finalUrl, "http://x/a");
  EXPECT_FALSE(th.Done());
  EXPECT_EQ(fake.InFlight(), 1u);
  ASSERT_EQ(fake.Sent().size(), 2u);
  EXPECT_EQ(fake.Sent()[1].url, "http://x/hang");
}

TEST(FakeHttpClient, ReplyByHandCompletesTheOldestAndDroppedHandlesAreCounted) {
  FakeHttpClient fake;
  HttpRequest r;
  HttpTransfer first = fake.Send(r);
  { HttpTransfer dropped = fake.Send(r); }
  HttpTransfer third = fake.Send(r);
  EXPECT_TRUE(fake.Reply(FakeHttpClient::Status(500, "{}")));
  EXPECT_TRUE(first.Done());
  EXPECT_EQ(first.Response().result, HttpResult::ProtocolError);
  EXPECT_TRUE(fake.Reply(FakeHttpClient::Unreachable()));
  EXPECT_TRUE(third.Done());
  EXPECT_EQ(third.Response().result, HttpResult::ConnectionError);
  EXPECT_EQ(fake.Abandoned(), 1u);
  EXPECT_FALSE(fake.Reply(FakeHttpClient::Ok("")));
}

TEST(HttpTransfer, EmptyHandleReadsAsNoRequest) {
  HttpTransfer t;
  EXPECT_FALSE(t.Valid());
  EXPECT_FALSE(t.Done());
  EXPECT_EQ(t.Response().result, HttpResult::ConnectionError);
}

TEST(FakeHttpClient, OnDoneIsCalledOnceAfterCompletionAndNeverForAGivenUpTransfer) {
  FakeHttpClient fake;
  fake.SetResponder([](const HttpRequest&) { return FakeHttpClient::Ok("x"); });
  HttpRequest r;
  int calls = 0, givenUpCalls = 0;
  HttpTransfer t = fake.Send(r);
  t.OnDone([&] { ++calls; });
  {
    HttpTransfer dropped = fake.Send(r);
    dropped.OnDone([&] { ++givenUpCalls; });
  }
  EXPECT_EQ(calls, 0) << "never inside Send";
  fake.Poll();
  fake.Poll();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(givenUpCalls, 0);
  int late = 0;
  t.OnDone([&] { ++late; });  // asked after completion: called at once
  EXPECT_EQ(late, 1);
}

TEST(FakeHttpClient, AnOnDoneCallbackMaySendANewRequest) {
  FakeHttpClient fake;
  fake.SetResponder([](const HttpRequest&) { return FakeHttpClient::Ok("x"); });
  HttpRequest r;
  HttpTransfer second;
  HttpTransfer first = fake.Send(r);
  first.OnDone([&] { second = fake.Send(r); });
  fake.Poll();
  ASSERT_TRUE(second.Valid());
  EXPECT_FALSE(second.Done());
  fake.Poll();
  EXPECT_TRUE(second.Done());
}

}  // namespace
}  // namespace platform
