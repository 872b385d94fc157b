/*
 * Turns JSON text into a small variant-based value that tests can query, and back into compact
 * text. The ordered_json type of nlohmann reads and writes the text; JsonParser copies between its
 * tree and the Json tree, recursing through arrays and objects, so no library type shows in the
 * header. Lookups are lenient and types are strict: a missing key gives a null value, while an
 * as... call on the wrong type throws std::bad_variant_access.
 */
#include "json.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace sorori::test {

namespace {

using Parsed = nlohmann::ordered_json;

}  // namespace

// Stands outside the unnamed namespace because the friend declaration in Json names
// sorori::test::JsonParser; a class inside it would have no access to v_.
class JsonParser {
 public:
  static Json from(const Parsed& p) {
    Json j;
    switch (p.type()) {
      case Parsed::value_t::object: {
        Json::Object obj;
        for (const auto& [key, value] : p.items()) obj.emplace_back(key, from(value));
        j.v_ = std::move(obj);
        break;
      }
      case Parsed::value_t::array: {
        Json::Array arr;
        for (const Parsed& value : p) arr.push_back(from(value));
        j.v_ = std::move(arr);
        break;
      }
      case Parsed::value_t::string: j.v_ = p.get<std::string>(); break;
      case Parsed::value_t::boolean: j.v_ = p.get<bool>(); break;
      // All three number kinds become a double, so 1 and 1.0 compare equal; integers stay exact up
      // to 2^53.
      case Parsed::value_t::number_integer:
      case Parsed::value_t::number_unsigned:
      case Parsed::value_t::number_float: j.v_ = p.get<double>(); break;
      default: break;  // null
    }
    return j;
  }

  static Parsed to(const Json& j) {
    struct V {
      Parsed operator()(std::monostate) const { return nullptr; }
      Parsed operator()(bool b) const { return b; }
      Parsed operator()(double d) const {
        // Whole values below 1e15 go out as integers, so 20.0 is written 20; the bound also keeps
        // the cast within int64_t.
        if (std::floor(d) == d && std::fabs(d) < 1e15) return static_cast<std::int64_t>(d);
        return d;
      }
      Parsed operator()(const std::string& s) const { return s; }
      Parsed operator()(const Json::Array& a) const {
        Parsed out = Parsed::array();
        for (const Json& v : a) out.push_back(to(v));
        return out;
      }
      Parsed operator()(const Json::Object& o) const {
        Parsed out = Parsed::object();
        for (const auto& [k, v] : o) out[k] = to(v);
        return out;
      }
    };
    return std::visit(V{}, j.v_);
  }
};

std::optional<Json> Json::parse(std::string_view text) {
  // With exceptions off, bad text gives a discarded value. The text `null` is valid and gives a
  // filled optional holding a null Json.
  const Parsed p = Parsed::parse(text, nullptr, /*allow_exceptions=*/false);
  if (p.is_discarded()) return std::nullopt;
  return JsonParser::from(p);
}

bool Json::asBool() const { return std::get<bool>(v_); }
double Json::asNumber() const { return std::get<double>(v_); }
std::int64_t Json::asInt() const { return static_cast<std::int64_t>(std::llround(std::get<double>(v_))); }
const std::string& Json::asString() const { return std::get<std::string>(v_); }
const Json::Array& Json::asArray() const { return std::get<Array>(v_); }
const Json::Object& Json::asObject() const { return std::get<Object>(v_); }

const Json& Json::operator[](std::string_view key) const {
  // Static, so the returned reference outlives the call and lookups chain: d["a"]["b"] is null
  // when a is missing.
  static const Json kNull;
  if (const auto* obj = std::get_if<Object>(&v_)) {
    for (const auto& [k, v] : *obj) {
      if (k == key) return v;
    }
  }
  return kNull;
}

// Tells an absent key from one whose value is null, which operator[] cannot.
bool Json::has(std::string_view key) const {
  if (const auto* obj = std::get_if<Object>(&v_)) {
    for (const auto& kv : *obj) {
      if (kv.first == key) return true;
    }
  }
  return false;
}

std::string Json::str() const {
  // Bytes that are not UTF-8 are replaced, since the default handler would throw while a message
  // is being built.
  return JsonParser::to(*this).dump(-1, ' ', false, Parsed::error_handler_t::replace);
}

}  // namespace sorori::test
