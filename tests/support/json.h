#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sorori::test {

// A parsed JSON value: just enough to read the scenario driver's dumps.
class Json {
 public:
  using Array = std::vector<Json>;
  using Object = std::vector<std::pair<std::string, Json>>;  // keeps the written order

  Json() = default;
  static std::optional<Json> parse(std::string_view text);

  bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
  bool isBool() const { return std::holds_alternative<bool>(v_); }
  bool isNumber() const { return std::holds_alternative<double>(v_); }
  bool isString() const { return std::holds_alternative<std::string>(v_); }
  bool isArray() const { return std::holds_alternative<Array>(v_); }
  bool isObject() const { return std::holds_alternative<Object>(v_); }

  bool asBool() const;
  double asNumber() const;
  std::int64_t asInt() const;
  const std::string& asString() const;
  const Array& asArray() const;
  const Object& asObject() const;

  // Member of an object; a null value when absent.
  const Json& operator[](std::string_view key) const;
  bool has(std::string_view key) const;

  // Compact text again (numbers as integers where whole), for messages.
  std::string str() const;
  friend bool operator==(const Json& a, const Json& b) { return a.v_ == b.v_; }

 private:
  friend class JsonParser;
  std::variant<std::monostate, bool, double, std::string, Array, Object> v_;
};

}  // namespace sorori::test
