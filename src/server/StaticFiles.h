#pragma once
// Maps a request path onto a file of the static folder, refusing anything that would leave it,
// and names the content type by the file's extension.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace server {

class StaticFiles {
 public:
  explicit StaticFiles(std::filesystem::path root);

  // The regular file a path ("/game/x.json", percent-encoded or not) names, or nothing.
  std::optional<std::filesystem::path> Resolve(std::string_view path) const;
  static std::string ContentType(const std::filesystem::path& file);

 private:
  std::filesystem::path root_;
};

}  // namespace server
