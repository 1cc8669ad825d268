#pragma once
// Certificates made with the openssl command for TLS tests, once per test program, in a temporary folder:
// a CA of our own and, for the address 127.0.0.1, a certificate it signed, one it signed for another host
// name, and a self-signed one.
#include <string>

#include "platform/http/testing/LoopbackServer.h"

namespace platform::testing {

struct TestCertificates {
  std::string caFile;  // the CA's certificate, to trust
  LoopbackServer::TlsFiles good;
  LoopbackServer::TlsFiles otherHost;
  LoopbackServer::TlsFiles selfSigned;

  // Throws std::runtime_error when openssl is missing or fails.
  static const TestCertificates& Get();
};

}  // namespace platform::testing
