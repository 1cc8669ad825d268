#include "app/flow/SettingsFile.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "fileio/AtomicFile.h"

std::string SettingsFile::Update(const std::filesystem::path& file, const std::map<std::string, std::string>& values) {
  namespace fs = std::filesystem;
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  // Another process (a second window, the runner) may update the same file: read, change and replace it as one.
  fileio::FileLock lock(file);
  std::error_code ec;
  if (fs::exists(file, ec)) {
    std::ifstream in(file);
    std::stringstream buf;
    buf << in.rdbuf();
    if (!in) return file.string() + " cannot be read";
    j = nlohmann::ordered_json::parse(buf.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
      return file.string() + " is not a JSON object; fix or remove it first";
  }
  for (const auto& [k, v] : values) {
    if (v == "true" || v == "false") j[k] = v == "true";
    else j[k] = v;
  }
  const std::string why = fileio::WriteAtomically(
      file, j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
  if (!why.empty()) return "cannot write " + file.string() + ": " + why;
  return {};
}
