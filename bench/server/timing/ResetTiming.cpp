// How long the reset functions take on each path (no such user, wrong e-mail address, right
// address), at the production password-hash cost, over many interleaved tries. The spread of the
// medians must stay small: otherwise the answer's timing tells which e-mail address is bound to an
// account. Prints the figures; exits 1 when the spread exceeds --max-spread.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "wire/CloudRecords.h"
#include "server/CloudService.h"
#include "server/ManualClock.h"
#include "server/SqliteStorage.h"

namespace {

class NullMailer final : public server::Mailer {
 public:
  server::MailResult Send(const server::MailMessage&) override { return {true, "nowhere", ""}; }
};

struct Path {
  std::string name;
  std::function<void()> call;
  std::vector<double> ms;
};

double Quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Timing spread of the reset-code and password-reset paths (a benchmark, not a test)");
  int tries = 40;
  double maxSpread = 0.25;
  app.add_option("--tries", tries, "tries per path")->check(CLI::Range(5, 100000));
  app.add_option("--max-spread", maxSpread, "largest allowed (slowest median / fastest median - 1)");
  CLI11_PARSE(app, argc, argv);

  char tmpl[] = "/tmp/bxtiming-XXXXXX";
  const std::filesystem::path dir = mkdtemp(tmpl);
  int rc = 0;
  {
    server::SqliteStorage storage((dir / "timing.db").string(), 4);
    NullMailer mailer;
    server::ManualClock clock;
    server::ServerLog log;
    server::ServiceSettings settings;  // the production hash cost
    settings.WithoutRateLimits();
    server::CloudService service(storage, mailer, clock, log, settings);
    service.Handle(CloudFunPath::gameSignIn, CloudUserDataSignIn{"alice", "", "secret1", "alice@example.com", ""}.ToText(),
                   "127.0.0.1");

    const auto code = [&](const char* user, const char* email) {
      return [&service, user, email] {
        service.Handle(CloudFunPath::gameSendRetrievalCode, CloudUserData{"", user, "", "", email, ""}.ToText(), "127.0.0.1");
      };
    };
    const auto reset = [&](const char* user, const char* email) {
      return [&service, user, email] {
        service.Handle(CloudFunPath::gameRetrievalPassward, CloudUserData{"", user, "", "newpass1", email, "ZZZZ"}.ToText(),
                       "127.0.0.1");
      };
    };
    std::vector<std::vector<Path>> groups = {
        {{"code: no such user", code("nobody", "alice@example.com"), {}},
         {"code: wrong e-mail", code("alice", "mallory@example.com"), {}},
         {"code: right e-mail", code("alice", "alice@example.com"), {}}},
        {{"reset: no such user", reset("nobody", "alice@example.com"), {}},
         {"reset: wrong e-mail", reset("alice", "mallory@example.com"), {}},
         {"reset: right e-mail, wrong code", reset("alice", "alice@example.com"), {}}},
    };
    for (auto& group : groups) {
      for (int t = 0; t < tries; ++t) {
        for (auto& p : group) {
          const auto start = std::chrono::steady_clock::now();
          p.call();
          p.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
          clock.Advance(1000);
        }
      }
      double lo = 1e300, hi = 0;
      for (const auto& p : group) {
        const double median = Quantile(p.ms, 0.5);
        lo = std::min(lo, median);
        hi = std::max(hi, median);
        std::printf("%-34s median %8.3f ms   p10 %8.3f   p90 %8.3f   (%d tries)\n", p.name.c_str(), median,
                    Quantile(p.ms, 0.1), Quantile(p.ms, 0.9), tries);
      }
      const double spread = hi / lo - 1;
      std::printf("  spread of the medians: %.1f %% (limit %.0f %%)\n", spread * 100, maxSpread * 100);
      if (spread > maxSpread) rc = 1;
    }
  }
  std::filesystem::remove_all(dir);
  return rc;
}
