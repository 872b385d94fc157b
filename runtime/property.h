#pragma once

#include <utility>

namespace rt {

enum class PropertyId {
  Left,
  Top,
  Width,
  Height,
  Visible,
  Caption,
  BackColor,
  ForeColor,
  Enabled,
  Interval,
};

// A value that tells its owner after it changes (and before, if the owner asks), so that
// handlers can be written as plain assignments (`Label2.Left = Label2.Left + 50`) while
// the runtime learns of every change: damage for the host, timer starts and stops.
// Writing the value it already holds is no change and tells nobody. The owner's
// notifications are private to it and this template.
template <typename T, typename Owner>
class Property {
 public:
  Property(Owner& owner, PropertyId id, T initial) : owner_(owner), id_(id), value_(std::move(initial)) {}
  Property(const Property&) = delete;

  Property& operator=(const Property& other) { return set(other.value_); }
  Property& operator=(const T& v) { return set(v); }

  operator const T&() const { return value_; }
  const T& get() const { return value_; }

  Property& set(const T& v) {
    if (v == value_) return *this;
    if constexpr (requires(Owner& o, PropertyId id) { o.beforeChange(id); }) owner_.beforeChange(id_);
    value_ = v;
    owner_.afterChange(id_);
    return *this;
  }

 private:
  Owner& owner_;
  PropertyId id_;
  T value_;
};

}  // namespace rt
