#include "json.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace sorori::test {

class JsonParser {
 public:
  explicit JsonParser(std::string_view s) : s_(s) {}

  std::optional<Json> document() {
    auto v = value();
    ws();
    if (!v || i_ != s_.size()) return std::nullopt;
    return v;
  }

 private:
  void ws() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
  }
  bool eat(char c) {
    ws();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool word(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }

  std::optional<std::string> string() {
    if (!eat('"')) return std::nullopt;
    std::string out;
    while (i_ < s_.size()) {
      char c = s_[i_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) return std::nullopt;
      char e = s_[i_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          if (i_ + 4 > s_.size()) return std::nullopt;
          unsigned cp = static_cast<unsigned>(std::stoul(std::string(s_.substr(i_, 4)), nullptr, 16));
          i_ += 4;
          if (cp < 0x80) {
            out += static_cast<char>(cp);
          } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
          } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
          }
          break;
        }
        default: return std::nullopt;
      }
    }
    return std::nullopt;
  }

  std::optional<Json> value() {
    ws();
    if (i_ >= s_.size()) return std::nullopt;
    Json j;
    const char c = s_[i_];
    if (c == '{') {
      ++i_;
      Json::Object obj;
      if (!eat('}')) {
        do {
          auto k = string();
          if (!k || !eat(':')) return std::nullopt;
          auto v = value();
          if (!v) return std::nullopt;
          obj.emplace_back(std::move(*k), std::move(*v));
        } while (eat(','));
        if (!eat('}')) return std::nullopt;
      }
      j.v_ = std::move(obj);
    } else if (c == '[') {
      ++i_;
      Json::Array arr;
      if (!eat(']')) {
        do {
          auto v = value();
          if (!v) return std::nullopt;
          arr.push_back(std::move(*v));
        } while (eat(','));
        if (!eat(']')) return std::nullopt;
      }
      j.v_ = std::move(arr);
    } else if (c == '"') {
      auto s = string();
      if (!s) return std::nullopt;
      j.v_ = std::move(*s);
    } else if (word("true")) {
      j.v_ = true;
    } else if (word("false")) {
      j.v_ = false;
    } else if (word("null")) {
      j.v_ = std::monostate{};
    } else {
      std::size_t used = 0;
      try {
        j.v_ = std::stod(std::string(s_.substr(i_, 40)), &used);
      } catch (const std::exception&) {
        return std::nullopt;
      }
      i_ += used;
    }
    return j;
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

std::optional<Json> Json::parse(std::string_view text) { return JsonParser(text).document(); }

bool Json::asBool() const { return std::get<bool>(v_); }
double Json::asNumber() const { return std::get<double>(v_); }
std::int64_t Json::asInt() const { return static_cast<std::int64_t>(std::llround(std::get<double>(v_))); }
const std::string& Json::asString() const { return std::get<std::string>(v_); }
const Json::Array& Json::asArray() const { return std::get<Array>(v_); }
const Json::Object& Json::asObject() const { return std::get<Object>(v_); }

const Json& Json::operator[](std::string_view key) const {
  static const Json kNull;
  if (const auto* obj = std::get_if<Object>(&v_)) {
    for (const auto& [k, v] : *obj) {
      if (k == key) return v;
    }
  }
  return kNull;
}

bool Json::has(std::string_view key) const {
  if (const auto* obj = std::get_if<Object>(&v_)) {
    for (const auto& kv : *obj) {
      if (kv.first == key) return true;
    }
  }
  return false;
}

std::string Json::str() const {
  struct V {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(double d) const {
      if (std::floor(d) == d && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
      char buf[32];
      std::snprintf(buf, sizeof buf, "%g", d);
      return buf;
    }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(const Array& a) const {
      std::string out = "[";
      for (std::size_t i = 0; i < a.size(); ++i) out += (i ? "," : "") + a[i].str();
      return out + "]";
    }
    std::string operator()(const Object& o) const {
      std::string out = "{";
      for (std::size_t i = 0; i < o.size(); ++i) out += (i ? ",\"" : "\"") + o[i].first + "\":" + o[i].second.str();
      return out + "}";
    }
  };
  return std::visit(V{}, v_);
}

}  // namespace sorori::test
