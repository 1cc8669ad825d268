#pragma once
// Compressed replies: whether a client takes gzip, and one reply compressed in one go.
#include <optional>
#include <string>
#include <string_view>

namespace server {

// True when an Accept-Encoding value lists gzip (or "*") without q=0.
bool AcceptsGzip(std::string_view acceptEncoding);
// The gzip member of text; nullopt when compressing would not make it smaller.
std::optional<std::string> Gzip(std::string_view text);
// Replies shorter than this go out as they are: a packet or two either way.
inline constexpr std::size_t kGzipMinBytes = 1024;

}  // namespace server
