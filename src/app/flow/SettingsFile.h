#pragma once
// Writes chosen settings back into the settings file, keeping every other member the user wrote. The file is
// replaced through a temporary file and a rename, so a crash leaves the old or the new file, never a mix.
#include <filesystem>
#include <map>
#include <string>

class SettingsFile {
 public:
  // Sets each key to its text (true/false as JSON booleans). "" on success, else the reason; a file that is not a
  // JSON object is left alone rather than overwritten.
  static std::string Update(const std::filesystem::path& file, const std::map<std::string, std::string>& values);
};
