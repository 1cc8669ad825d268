#pragma once
// The real HTTP client: libcurl's multi interface driven from Poll(), so the main thread never waits on the
// network and no thread of ours is needed. Redirects are followed here rather than inside libcurl so that each
// hop can be checked (HttpRequest::redirectCheck) before anything is sent to it. Sent requests start at the
// next Poll, a few per poll when many come at once; their time-outs count from Send.
#include <memory>
#include <string>

#include "platform/http/HttpClient.h"

namespace platform {

class CurlHttpClient : public HttpClient {
 public:
  // Requests to one host share at most this many connections (0: no cap); the rest wait their turn inside
  // libcurl, so a burst of calls neither floods a backend nor ties up all of its workers with idle keep-alives.
  explicit CurlHttpClient(int maxConnectionsPerHost = kDefaultConnectionsPerHost);
  static constexpr int kDefaultConnectionsPerHost = 8;
  // Transfers still in flight end as connection errors ("HTTP client closed").
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  HttpTransfer Send(HttpRequest request) override;
  void Poll() override;
  size_t InFlight() const override;
  // Certificates are always checked against the host name; this trusts the CAs in a PEM file besides the
  // system's (a private deployment's own CA, or a test's). Applies to transfers started afterwards.
  void SetCaFile(std::string pemFile);
  // Sleeps until a transfer has network activity or maxSeconds pass (not at all while a sent request waits to
  // start); for loops with nothing else to do.
  void WaitForActivity(double maxSeconds);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
