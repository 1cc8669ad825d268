/*
 * Turns a URL path into a file under one root folder in two stages: Resolve decodes and filters
 * the text of the path, then asks the file system where the result really lies and accepts it only
 * inside the root. Each refusal gives the same empty result, so a caller cannot tell a forbidden
 * path from a missing file. ContentType works apart from this, from the extension alone.
 */
#include "server/StaticFiles.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace server {

namespace {

std::optional<std::string> PercentDecode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out.push_back(in[i]);
      continue;
    }
    // Both hex digits must lie inside the input: for "%4" at i = 0, i + 2 equals the size 2 and
    // the cut-off escape is refused.
    if (i + 2 >= in.size()) return std::nullopt;
    const int hi = hex(in[i + 1]), lo = hex(in[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

}  // namespace

StaticFiles::StaticFiles(std::filesystem::path root) : root_(std::move(root)) {}

std::optional<std::filesystem::path> StaticFiles::Resolve(std::string_view path) const {
  if (root_.empty() || path.empty() || path.front() != '/') return std::nullopt;
  // Decoding comes before splitting, so "%2e%2e" or an encoded slash meets the same checks as
  // plain text. It happens once: "%252e" becomes the literal "%2e".
  const auto decoded = PercentDecode(path);
  if (!decoded) return std::nullopt;
  std::filesystem::path relative;
  std::string_view rest = *decoded;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    // No way up, no hidden files (editors' and our own temp files), nothing a file system might
    // read specially.
    if (part.front() == '.' || part.find('\\') != std::string_view::npos ||
        part.find('\0') != std::string_view::npos)
      return std::nullopt;
    relative /= std::string(part);
  }
  // Empty parts were dropped above, so the trailing slash is read from the decoded text: "/game/"
  // gives game/index.html, "/game" stays game.
  if (decoded->back() == '/') relative /= "index.html";
  if (relative.empty()) return std::nullopt;

  std::error_code ec;
  const auto root = std::filesystem::canonical(root_, ec);
  if (ec) return std::nullopt;
  const auto file = std::filesystem::canonical(root / relative, ec);
  if (ec || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  // A symbolic link must not lead out of the folder.
  const auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  if (r != root.end()) return std::nullopt;
  return file;
}

std::string StaticFiles::ContentType(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  static const std::pair<const char*, const char*> kTypes[] = {
      {".json", "application/json"},
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".css", "text/css"},
      {".js", "text/javascript"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".svg", "image/svg+xml"},
      {".apk", "application/vnd.android.package-archive"},
      {".zip", "application/zip"},
  };
  for (const auto& [e, type] : kTypes)
    if (ext == e) return type;
  return "application/octet-stream";
}

}  // namespace server
