// A preferences file as found on disk: whatever it holds, loading never throws, an unreadable file is set
// aside (not lost), and what is then saved reads back the same.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "FuzzCheck.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("bx-fuzz-prefs-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "prefs.json";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::Log log;
  log.Capture();
  std::map<std::string, std::string> seen;
  {
    engine::Prefs prefs(log, file);
    // The bytes are kept: either still the file, or moved aside beside it.
    size_t kept = 0;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file() && fs::file_size(e.path()) == size) ++kept;
    FUZZ_CHECK(kept >= 1 || size == 0);

    prefs.SetString("userName", "fuzz user");
    prefs.SetString("LanguageSlect", "English");
    FUZZ_CHECK(prefs.Save());
    for (const char* k : {"userName", "LanguageSlect", "_id", "PW_Offset", "PW_Scale"})
      if (prefs.HasKey(k)) seen[k] = prefs.GetString(k);
  }
  engine::Prefs again(log, file);
  for (const auto& [k, v] : seen) {
    FUZZ_CHECK(again.HasKey(k));
    FUZZ_CHECK(again.GetString(k) == v);
  }
  return 0;
}
