#pragma once

namespace rt {

// A pass that only `T` can make: a function that takes a Badge<T> can be called only from
// inside T, however public it is.
template <typename T>
class Badge {
  friend T;
  constexpr Badge() = default;
};

}  // namespace rt
