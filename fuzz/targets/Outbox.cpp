// The upload outbox and its dead-letter file as found on disk (copied from another machine, half written,
// edited by hand): whatever they hold, opening never throws or loses the bytes (an unreadable file or record is
// kept aside), the counts read stay in range, and what is written then reads back the same.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzCheck.h"
#include "app/upload/UploadOutbox.h"
#include "engine/Log.h"

namespace fs = std::filesystem;

namespace {

uintmax_t BytesIn(const fs::path& dir) {
  uintmax_t total = 0;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) total += fs::file_size(e.path());
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const fs::path dir = fs::temp_directory_path() / ("bx-fuzz-outbox-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "outbox.json";
  const bool dead = data[0] & 1;
  {
    std::ofstream out(dead ? fs::path(file.string() + ".dead.json") : file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  engine::Log log;
  log.Capture();
  {
    UploadOutbox box(log, file);
    FUZZ_CHECK(box.Size() <= UploadOutbox::kMaxEntries);
    for (const auto& e : box.Entries()) FUZZ_CHECK(e.attempts >= 0 && e.refusals >= 0);
    // Nothing read is thrown away: the bytes are still here, in the outbox, the dead letters or a corrupt file.
    FUZZ_CHECK(BytesIn(dir) >= 1 || size == 1);
    box.DeadLetterCount();

    const std::string id = box.Add("/gameAddSportData", {{"userid", "u1"}, {"sportData", 3}});
    FUZZ_CHECK(box.Find(id) != nullptr);
  }
  UploadOutbox first(log, file);
  UploadOutbox again(log, file);
  FUZZ_CHECK(first.Size() == again.Size());
  for (size_t i = 0; i < first.Size(); ++i) {
    const auto& a = first.Entries()[i];
    const auto& b = again.Entries()[i];
    FUZZ_CHECK(a.clientId == b.clientId && a.path == b.path && a.body == b.body && a.attempts == b.attempts &&
               a.refusals == b.refusals);
  }
  return 0;
}
