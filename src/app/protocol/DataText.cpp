/*
 * Cuts comma-separated texts into items, reads items as numbers and builds frame texts from bytes.
 * Split notes only offsets into the caller's text, while SplitAll copies each item; both turn an
 * empty text into one empty item. ParseByte is the strict reader for frame items, ParseInteger the
 * lenient one for typed texts.
 */
#include "app/protocol/DataText.h"

#include <charconv>
#include <cstring>

DataItems DataText::Split(std::string_view text) {
  DataItems items;
  items.text = text.data();
  const size_t n = text.size();
  // Item 0 of a frame text is a 36-character UUID: find its end with memchr, then walk the short byte items.
  const void* firstComma = n ? std::memchr(text.data(), ',', n) : nullptr;
  // Without a comma the whole text is item 0 and the loop below does not run.
  size_t i = firstComma ? static_cast<size_t>(static_cast<const char*>(firstComma) - text.data()) : n;
  items.start[0] = 0;
  items.length[0] = i;
  items.count = 1;
  size_t begin = i + 1;
  while (i < n) {
    ++i;
    // The end of the text closes the last item as a comma would, so "a," gives two items, the
    // second empty.
    if (i < n && text[i] != ',') continue;
    // Items past the limit are still counted, so a size check on a long frame stays exact.
    if (items.count < DataItems::kMaxViews) {
      items.start[items.count] = begin;
      items.length[items.count] = i - begin;
    }
    ++items.count;
    begin = i + 1;
  }
  return items;
}

std::vector<std::string> DataText::SplitAll(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const size_t end = comma == std::string_view::npos ? text.size() : comma;
    out.emplace_back(text.substr(start, end - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

bool DataText::ParseByte(std::string_view item, int& out) {
  // from_chars accepts a minus for signed types, so "-0" would pass without this test. Leading
  // zeros are fine: "007" is 7.
  if (item.empty() || item.front() < '0' || item.front() > '9') return false;
  int64_t v = 0;
  const char* end = item.data() + item.size();
  auto [p, ec] = std::from_chars(item.data(), end, v);
  if (ec != std::errc() || p != end || v > 255) return false;
  out = static_cast<int>(v);
  return true;
}

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

std::optional<int64_t> DataText::ParseInteger(std::string_view item) {
  while (!item.empty() && IsSpace(item.front())) item.remove_prefix(1);
  while (!item.empty() && IsSpace(item.back())) item.remove_suffix(1);
  bool negative = false;
  if (!item.empty() && (item.front() == '+' || item.front() == '-')) {
    negative = item.front() == '-';
    item.remove_prefix(1);
  }
  if (item.empty() || item.front() < '0' || item.front() > '9') return std::nullopt;
  // Read unsigned because the magnitude of INT64_MIN is one more than the largest positive value.
  uint64_t magnitude = 0;
  const char* end = item.data() + item.size();
  auto [p, ec] = std::from_chars(item.data(), end, magnitude);
  if (ec != std::errc() || p != end) return std::nullopt;
  constexpr uint64_t kMaxPositive = static_cast<uint64_t>(INT64_MAX);
  if (!negative && magnitude > kMaxPositive) return std::nullopt;
  if (negative && magnitude > kMaxPositive + 1) return std::nullopt;
  // INT64_MIN is returned by name, since its magnitude does not fit int64_t and could not be
  // negated there.
  if (negative) return magnitude == kMaxPositive + 1 ? INT64_MIN : -static_cast<int64_t>(magnitude);
  return static_cast<int64_t>(magnitude);
}

std::string DataText::FrameText(std::string_view uuid, const uint8_t* bytes, size_t count) {
  std::string out;
  // A byte takes at most four characters, a comma and three digits, so the text never outgrows
  // this reservation.
  out.reserve(uuid.size() + count * 4);
  out.append(uuid);
  char buf[4];
  for (size_t i = 0; i < count; ++i) {
    out.push_back(',');
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned>(bytes[i]));
    (void)ec;
    out.append(buf, p);
  }
  return out;
}
