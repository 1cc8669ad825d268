#include "server/Gzip.h"

#include <libdeflate.h>

#include <cctype>
#include <cstdlib>
#include <memory>

namespace server {

namespace {

bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// q=0 (or 0.0, 0.00, 0.000) refuses a coding; anything else accepts it.
bool Refused(std::string_view params) {
  while (!params.empty()) {
    const auto semi = params.find(';');
    const auto param = Trim(params.substr(0, semi));
    params = semi == std::string_view::npos ? std::string_view() : params.substr(semi + 1);
    if (param.size() < 2 || std::tolower(static_cast<unsigned char>(param[0])) != 'q' || param[1] != '=') continue;
    const auto value = param.substr(2);
    if (value.empty() || value[0] != '0') return false;
    for (char c : value.substr(1))
      if (c != '.' && c != '0') return false;
    return true;
  }
  return false;
}

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

bool AcceptsGzip(std::string_view header) {
  bool gzip = false, gzipSaid = false, any = false;
  while (!header.empty()) {
    const auto comma = header.find(',');
    const auto item = Trim(header.substr(0, comma));
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    const auto semi = item.find(';');
    const auto coding = Trim(item.substr(0, semi));
    const bool ok = !Refused(semi == std::string_view::npos ? std::string_view() : item.substr(semi + 1));
    if (IEquals(coding, "gzip") || IEquals(coding, "x-gzip")) {
      gzip = ok;
      gzipSaid = true;
    } else if (coding == "*") {
      any = ok;
    }
  }
  return gzipSaid ? gzip : any;
}

std::optional<std::string> Gzip(std::string_view text) {
  // Level 1: a year of records shrinks about tenfold either way, and a higher level would cost the
  // workers more time than the bytes it saves on the wire.
  thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(1));
  if (!compressor) return std::nullopt;
  std::string out(libdeflate_gzip_compress_bound(compressor.get(), text.size()), '\0');
  const std::size_t n = libdeflate_gzip_compress(compressor.get(), text.data(), text.size(), out.data(), out.size());
  if (n == 0 || n >= text.size()) return std::nullopt;
  out.resize(n);
  return out;
}

}  // namespace server
