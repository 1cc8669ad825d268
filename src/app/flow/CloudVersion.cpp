#include "app/flow/CloudVersion.h"

#include <cctype>
#include <vector>

#include "wire/Record.h"

std::optional<CloudVersion> CloudVersion::Parse(std::string_view text) { return wire::Parse<CloudVersion>(text); }

namespace {
// Each part without its leading zeros, so parts of any length compare by value.
std::optional<std::vector<std::string>> Parts(const std::string& v) {
  std::vector<std::string> parts(1);
  for (char c : v) {
    if (c == '.') parts.emplace_back();
    else if (std::isdigit(static_cast<unsigned char>(c))) parts.back() += c;
    else return std::nullopt;
  }
  for (auto& p : parts) {
    if (p.empty()) return std::nullopt;
    // A part of zeros only becomes the empty string, the normal form of zero. The emptiness check
    // must come first, or "2.0" would be refused like "2.".
    p.erase(0, p.find_first_not_of('0'));
  }
  while (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  return parts;
}
}  // namespace

std::optional<int> CloudVersion::Compare(const std::string& a, const std::string& b) {
  auto pa = Parts(a), pb = Parts(b);
  if (!pa || !pb) return std::nullopt;
  const size_t n = std::max(pa->size(), pb->size());
  for (size_t i = 0; i < n; ++i) {
    // A missing part counts as zero: "2" against "2.1" compares "" with "1" and gives -1.
    const std::string x = i < pa->size() ? (*pa)[i] : "";
    const std::string y = i < pb->size() ? (*pb)[i] : "";
    // Without leading zeros more digits mean a larger number, so "9" is below "10"; at equal
    // length text order is numeric order.
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}
