#pragma once
// Reading and writing of wire records from one field table per record. A record lists its members once,
//   template <class R, class F> static void Fields(R& r, F&& f) { f("userid", r.userid); f("gameData", r.gameData); }
// and BX_WIRE_RECORD(Type) gives it ToJson, ToText, FromJson and Parse built on that list. Members are
// written in the table's order; reading never throws, and a member that is missing, of another type or
// out of its integer's range keeps its default.

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace wire {

// dump() throws on invalid UTF-8; a typed text must never make a request impossible to build.
inline std::string ToText(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// A list whose elements are already written as JSON, comma-separated, without the brackets: lets a
// reply of many rows be written straight from the rows.
struct RawList {
  std::string_view elements;
};

inline void Read(const nlohmann::json& j, const char* key, std::string& out) {
  auto it = j.find(key);
  if (it != j.end() && it->is_string()) out = it->get<std::string>();
}

// Floats, booleans and values outside Int's range count as missing: a score that does not fit
// is not silently wrapped.
template <class Int>
  requires std::is_integral_v<Int>
void Read(const nlohmann::json& j, const char* key, Int& out) {
  static_assert(std::is_signed_v<Int>);
  auto it = j.find(key);
  if (it == j.end()) return;
  if (it->is_number_integer() && !it->is_number_unsigned()) {
    const auto v = it->get<std::int64_t>();
    if (v >= std::numeric_limits<Int>::min() && v <= std::numeric_limits<Int>::max()) out = static_cast<Int>(v);
  } else if (it->is_number_unsigned()) {
    const auto v = it->get<std::uint64_t>();
    if (v <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) out = static_cast<Int>(v);
  }
}

template <class Rec>
Rec FromJson(const nlohmann::json& j);

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// An optional member is set only when present and readable as its type: extra members a backend may or may not
// send. Written only when set, so a record without them reads exactly as before.
template <class T>
void Read(const nlohmann::json& j, const char* key, std::optional<T>& out) {
  if (!j.contains(key)) return;
  // Two different defaults tell a value read from one left as it was.
  T a{}, b{};
  if constexpr (std::is_integral_v<T>) b = 1;
  else b = T(1, '\0');
  Read(j, key, a);
  Read(j, key, b);
  if (a == b) out = a;
}

// Elements that are not objects are skipped.
template <class Rec>
void Read(const nlohmann::json& j, const char* key, std::vector<Rec>& out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array()) return;
  for (const auto& e : *it)
    if (e.is_object()) out.push_back(FromJson<Rec>(e));
}

template <class Rec>
nlohmann::ordered_json ToJson(const Rec& r);

template <class T>
nlohmann::ordered_json ValueJson(const T& v) {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    return std::string(v);
  } else if constexpr (std::is_integral_v<T>) {
    return v;
  } else {
    auto list = nlohmann::ordered_json::array();
    for (const auto& e : v) list.push_back(ToJson(e));
    return list;
  }
}

template <class Rec>
nlohmann::ordered_json ToJson(const Rec& r) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  Rec::Fields(r, [&j](const char* key, const auto& v) {
    if constexpr (IsOptional<std::decay_t<decltype(v)>>::value) {
      if (v) j[key] = ValueJson(*v);
    } else {
      j[key] = ValueJson(v);
    }
  });
  return j;
}

template <class Rec>
Rec FromJson(const nlohmann::json& j) {
  Rec r;
  if (!j.is_object()) return r;
  Rec::Fields(r, [&j](const char* key, auto& v) { Read(j, key, v); });
  return r;
}

// Never throws: broken JSON, invalid UTF-8 and non-object texts give nullopt.
template <class Rec>
std::optional<Rec> Parse(std::string_view text) {
  auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return FromJson<Rec>(j);
}

// A JSON string exactly as ToText writes it; plain texts skip the JSON library.
inline void AppendText(std::string& out, std::string_view text) {
  for (const unsigned char c : text) {
    if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) {
      out += ToText(nlohmann::ordered_json(std::string(text)));
      return;
    }
  }
  out += '"';
  out.append(text);
  out += '"';
}

template <class Int>
void AppendInt(std::string& out, Int value) {
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  out.append(buf, end);
}

template <class Rec>
void Append(std::string& out, const Rec& r);

template <class T>
void AppendValue(std::string& out, const T& v) {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    AppendText(out, v);
  } else if constexpr (std::is_integral_v<T>) {
    AppendInt(out, v);
  } else if constexpr (std::is_same_v<T, RawList>) {
    out += '[';
    out.append(v.elements);
    out += ']';
  } else {
    out += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i) out += ',';
      Append(out, v[i]);
    }
    out += ']';
  }
}

// Appends the record as ToText(ToJson(r)) would write it, without building a JSON tree.
template <class Rec>
void Append(std::string& out, const Rec& r) {
  char sep = '{';
  Rec::Fields(r, [&](const char* key, const auto& v) {
    auto one = [&](const auto& value) {
      out += sep;
      out += '"';
      out += key;
      out += "\":";
      AppendValue(out, value);
      sep = ',';
    };
    if constexpr (IsOptional<std::decay_t<decltype(v)>>::value) {
      if (v) one(*v);
    } else {
      one(v);
    }
  });
  if (sep == '{') out += '{';
  out += '}';
}

}  // namespace wire

// The members every wire record gets from its field table.
#define BX_WIRE_RECORD(Type)                                                                     \
  nlohmann::ordered_json ToJson() const { return ::wire::ToJson(*this); }                       \
  std::string ToText() const {                                                                  \
    std::string out;                                                                            \
    ::wire::Append(out, *this);                                                                 \
    return out;                                                                                 \
  }                                                                                             \
  static Type FromJson(const nlohmann::json& j) { return ::wire::FromJson<Type>(j); }          \
  static std::optional<Type> Parse(std::string_view text) { return ::wire::Parse<Type>(text); }
