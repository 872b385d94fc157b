#include "logical_clock.h"

#include <algorithm>

#include "runtime.h"

namespace rt {

LogicalClock::LogicalClock(Runtime& runtime, std::int64_t real)
    : runtime_(runtime), origin_(real - runtime.now()), offset_(origin_) {}

std::int64_t LogicalClock::catchUp(std::int64_t real, std::optional<std::int64_t> limit) {
  // The runtime may have been moved on by someone else (a test): the clock never goes
  // back, it goes on from there.
  if (real - offset_ < runtime_.now()) offset_ = real - runtime_.now();
  std::int64_t t = real - offset_;
  if (const auto due = runtime_.nextDeadline(); due && t - *due > kMaxCatchUpMs) {
    offset_ += t - *due;
    t = *due;
  }
  if (limit && t > *limit) t = std::max(*limit, runtime_.now());
  runtime_.advanceTo(t);
  return runtime_.now();
}

std::optional<std::int64_t> LogicalClock::nextWake() const {
  const auto due = runtime_.nextDeadline();
  if (!due) return std::nullopt;
  return *due + offset_;
}

}  // namespace rt
