/*
 * Merges new values into the settings file: it parses the whole file, sets the given keys in
 * memory and swaps the result in by a rename. Every failure returns its reason with the old file
 * still in place.
 */
#include "app/flow/SettingsFile.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

std::string SettingsFile::Update(const std::filesystem::path& file, const std::map<std::string, std::string>& values) {
  namespace fs = std::filesystem;
  // The ordered type keeps the members in the user's own order; a missing file starts as an empty
  // object.
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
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
  // An error here is not checked, since it shows up when the temporary file cannot be opened.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  fs::path tmp = file;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    // Bytes that are not valid UTF-8 are replaced; the default handler would throw. The enclosing
    // block closes the stream before the rename.
    out << j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    out.flush();
    if (!out) {
      fs::remove(tmp, ec);
      return "cannot write " + tmp.string();
    }
  }
  fs::rename(tmp, file, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return "cannot replace " + file.string();
  }
  return {};
}
