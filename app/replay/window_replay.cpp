/*
 * Plays a scenario by holding the host's clock at one input's time after another: holdForNext()
 * reads a step and asks for deliver() at its time, and deliver() runs it and calls holdForNext()
 * again. With no step to play, the clock is held a last time for handOver(), which gives time and
 * mouse back to the player.
 */
#include "app/replay/window_replay.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace sorori {

WindowReplay::WindowReplay(rt::HostCore& host, rt::Runtime& runtime, ReplayFile file,
                           Report report)
    : host_(host),
      runtime_(runtime),
      file_(std::move(file)),
      steps_(file_.steps()),
      report_(std::move(report)) {
  host_.takeUserInput(false);
  holdForNext();
}

WindowReplay::~WindowReplay() {
  if (over_) return;
  host_.showPointer(rt::PointerLook::Watched, std::nullopt);
  host_.releaseTime();
}

void WindowReplay::holdForNext() {
  auto next = steps_.next();
  if (auto* step = std::get_if<ReplayStep>(&next)) {
    next_ = *step;
    host_.holdTimeAt(next_->t, [this] { deliver(); });
    return;
  }
  next_.reset();
  std::int64_t end = file_.end();
  if (const auto* why = std::get_if<std::string>(&next)) {
    // Changed under us: the replay ends where it stands.
    if (report_) report_(*why + "; the replay stops here");
    end = runtime_.now();
  }
  // The hold is not put in the past: with the end at 500 and now at 800, it is at 800.
  host_.holdTimeAt(std::max(end, runtime_.now()), [this] { handOver(); });
}

void WindowReplay::handOver() {
  // Tells the destructor that pointer and clock are already let go.
  over_ = true;
  host_.showPointer(rt::PointerLook::Watched, std::nullopt);
  host_.releaseTime();
  host_.takeUserInput(true);
}

void WindowReplay::deliver() {
  using scenario::Verb;
  const scenario::Command& c = next_->command;
  // Inputs only: the host holds the clock at each input's time.
  scenario::carryOut(runtime_, c);
  if (c.verb == Verb::Move || c.verb == Verb::Click) host_.showPointer(rt::PointerLook::Watched, rt::cursorOf(runtime_));
  holdForNext();
}

}  // namespace sorori
