/*
 * Make drives the openssl command line to build a CA and three server certificates in a fresh
 * folder and returns their paths. The CA has to come first, because signedBy uses its key and
 * certificate. Get holds the result in a static Holder, so the work is done on the first call and
 * the folder is removed at normal program exit.
 */
#include "platform/http/testing/TestCertificates.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace platform::testing {

namespace {

// The command passes through the shell, so spaces separate arguments; output is dropped and only
// the exit status counts.
void Run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
    throw std::runtime_error("test certificates: failed: " + command);
}

// EC keys: quick to make, and every TLS library takes them.
const char* kNewKey = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";

TestCertificates Make() {
  char pattern[] = "/tmp/bx-test-certs-XXXXXX";
  // mkdtemp writes the final name over the X's, so pattern must be a writable array and is read
  // only afterwards.
  if (!mkdtemp(pattern)) throw std::runtime_error("test certificates: cannot make a temporary folder");
  const std::string dir = pattern;
  auto path = [&](const std::string& name) { return dir + "/" + name; };
  const std::string openssl = "openssl";

  Run(openssl + " req -x509 " + kNewKey + " -days 2 -subj /CN=Brevantix-Test-CA -keyout " + path("ca.key") +
      " -out " + path("ca.pem") + " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign");
  auto signedBy = [&](const std::string& name, const std::string& san) {
    Run(openssl + " req -new " + kNewKey + " -subj /CN=" + name + " -keyout " + path(name + ".key") + " -out " +
        path(name + ".csr") + " -addext subjectAltName=" + san);
    // Without -copy_extensions the subjectAltName of the request would not reach the certificate,
    // leaving host checks no address to match.
    Run(openssl + " x509 -req -days 2 -in " + path(name + ".csr") + " -CA " + path("ca.pem") + " -CAkey " +
        path("ca.key") + " -CAcreateserial -copy_extensions copy -out " + path(name + ".pem"));
    return LoopbackServer::TlsFiles{path(name + ".pem"), path(name + ".key")};
  };
  TestCertificates c;
  c.caFile = path("ca.pem");
  c.good = signedBy("good", "IP:127.0.0.1,DNS:localhost");
  // Signed by the same CA, so its chain verifies and only the name fails to match 127.0.0.1.
  c.otherHost = signedBy("other", "DNS:other-host.invalid");
  Run(openssl + " req -x509 " + kNewKey + " -days 2 -subj /CN=127.0.0.1 -keyout " + path("self.key") + " -out " +
      path("self.pem") + " -addext subjectAltName=IP:127.0.0.1");
  c.selfSigned = {path("self.pem"), path("self.key")};
  return c;
}

// Removes the folder when the test program ends.
struct Holder {
  TestCertificates certs = Make();
  ~Holder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(certs.caFile).parent_path(), ec);
  }
};

}  // namespace

const TestCertificates& TestCertificates::Get() {
  // If Make throws, the static stays unset and the next call tries again.
  static const Holder holder;
  return holder.certs;
}

}  // namespace platform::testing
