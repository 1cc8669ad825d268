// The settings file a user edits by hand: any content loads without throwing, and every value it holds is
// either accepted or refused by name at start; reading a setting as a number, flag or seed never throws.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzCheck.h"
#include "app/framework/Settings.h"
#include "engine/Log.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path file = fs::temp_directory_path() / ("bx-fuzz-settings-" + std::to_string(getpid()) + ".json");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::Log log;
  log.Capture();
  Settings settings(log);
  settings.LoadFile(file);
  const auto refusals = settings.Check();
  size_t refused = 0;
  for (const auto& [key, value] : settings.All()) {
    if (!Settings::Refusal(key, value).empty()) ++refused;
    settings.GetNumber(key, 0);
    settings.GetBool(key, false);
    settings.GetSeed(key);
    // A key the table does not know is never taken for a known one.
    if (!Settings::IsKnownKey(key)) FUZZ_CHECK(Settings::Refusal(key, value).empty());
  }
  FUZZ_CHECK(refusals.size() == refused);
  return 0;
}
