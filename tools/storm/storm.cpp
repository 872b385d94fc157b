#include "tools/storm/storm.h"

#include <algorithm>
#include <climits>
#include <sstream>

#include "app/program.h"
#include "course/course_legend.h"
#include "frame/screen_flow.h"

namespace sorori::storm {

// ---------------------------------------------------------------- random

std::uint64_t Random::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::int64_t Random::between(std::int64_t lo, std::int64_t hi) {
  const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
  if (span == 0) return static_cast<std::int64_t>(next());  // the whole range
  return lo + static_cast<std::int64_t>(next() % span);
}

// ---------------------------------------------------------------- events

std::string scriptLine(const Event& e) {
  std::string line = scenario::lineOf(e);
  if (!line.empty()) line.pop_back();  // its line feed
  return line;
}

std::string Failure::describe() const {
  std::ostringstream s;
  s << "seed " << seed << ", event " << event << " (" << line << " on " << screen << "):";
  for (const std::string& b : broken) s << "\n  " << b;
  return s.str();
}

// ---------------------------------------------------------------- one program run

// One program from its start to its end, with a host and an observer that watch what the
// runtime does between the invariant checks.
class Storm::Run : private rt::Host, private rt::Observer {
 public:
  Run() : program_(static_cast<rt::Host&>(*this)) {
    program_.runtime().observe(*this);
    program_.start();
  }
  ~Run() override { program_.runtime().unobserve(*this); }

  rt::Runtime& runtime() { return program_.runtime(); }
  std::string screen() const {
    const rt::Runtime& r = program_.runtime();
    return r.ended() || !r.currentForm() ? std::string("(ended)") : r.currentForm()->name();
  }

  // Hands `e` to the program and returns what broke.
  std::vector<std::string> apply(const Event& e) {
    script_ += scriptLine(e) + '\n';
    rt::Runtime& r = program_.runtime();
    // A storm never goes on past the program's end: a fresh program takes over there.
    if (e.verb == scenario::Verb::Resize && screen() == kHowToScreen) howToSize_ = Size{e.x, e.y};
    scenario::carryOut(r, e);
    // A fresh how-to screen starts at its design size.
    const std::string now = screen();
    if (now != kHowToScreen) howToSize_.reset();
    std::vector<std::string> broken = brokenInvariants(r, program_.module1(), howToSize_);
    broken.insert(broken.end(), watched_.begin(), watched_.end());
    watched_.clear();
    return broken;
  }
  bool ended() const { return program_.runtime().ended(); }
  const std::string& script() const { return script_; }

 private:
  // rt::Observer: a tick must belong to a loaded screen.
  void tick(const rt::Control& timer, std::int64_t) override {
    if (!timer.form().loaded()) watched_.push_back("a tick of " + timer.name() + " on an unloaded screen");
    if (program_.runtime().ended()) watched_.push_back("a tick of " + timer.name() + " after the program ended");
  }
  // rt::Host: nothing is shown once the program has ended, and it ends once.
  void formShown(rt::Form& form) override {
    if (endedSeen_) watched_.push_back(form.name() + " shown after the program ended");
    if (!form.loaded()) watched_.push_back(form.name() + " shown while not loaded");
  }
  void programEnded() override {
    if (endedSeen_) watched_.push_back("the program ended twice");
    endedSeen_ = true;
  }

  Program program_;
  std::optional<Size> howToSize_;
  std::vector<std::string> watched_;
  std::string script_;
  bool endedSeen_ = false;
};

// ---------------------------------------------------------------- the storm

Storm::Storm(std::uint64_t seed, std::vector<Event> plan)
    : seed_(seed), random_(seed), plan_(std::move(plan)) {
  std::erase_if(plan_, [](const Event& e) { return e.verb == scenario::Verb::Dump; });
}

Storm::~Storm() = default;

namespace {

constexpr int kClientW = kClientWidth, kClientH = kClientHeight;

// A length from 1 to `most`, every order of magnitude about as likely as any other.
std::int64_t anyLength(Random& r, std::int64_t most) {
  const std::int64_t bits = r.between(0, 62);
  std::int64_t top = bits >= 62 ? most : std::min<std::int64_t>(most, (std::int64_t{1} << bits));
  return r.between(1, std::max<std::int64_t>(top, 1));
}

}  // namespace

Event Storm::randomEvent() {
  Random& r = random_;
  Event e;
  const std::int64_t roll = r.between(0, 999);
  auto coordinate = [&](int size) -> int {
    switch (r.between(0, 9)) {
      case 0: return static_cast<int>(r.between(-2, 2));             // the near edge
      case 1: return static_cast<int>(r.between(size - 2, size + 2));  // the far edge
      case 2: return static_cast<int>(r.between(-20000, size + 20000));  // anywhere near
      case 3:
        if (r.oneIn(20)) return r.oneIn(2) ? INT_MIN : INT_MAX;
        return static_cast<int>(r.between(INT_MIN, INT_MAX));     // far outside
      default: return static_cast<int>(r.between(0, size - 1));      // inside
    }
  };
  if (roll < 300) {
    e.verb = scenario::Verb::Move;
    e.x = coordinate(kClientW);
    e.y = coordinate(kClientH);
  } else if (roll < 550) {
    // A short stroke from where the cursor is: the walks find their way along corridors.
    e.verb = scenario::Verb::Move;
    const rt::Runtime& rt = run_->runtime();
    const int x = rt.cursorInside() ? rt.cursorX() : static_cast<int>(r.between(0, kClientW - 1));
    const int y = rt.cursorInside() ? rt.cursorY() : static_cast<int>(r.between(0, kClientH - 1));
    // Mostly strides, sometimes a shuffle that stays within a zone (the bar corridor).
    const int reach = r.oneIn(4) ? 20 : 240;
    e.x = std::clamp<int>(x + static_cast<int>(r.between(-reach, reach)), -30, kClientW + 30);
    e.y = std::clamp<int>(y + static_cast<int>(r.between(-reach, reach)), -30, kClientH + 30);
  } else if (roll < 650) {
    e.verb = scenario::Verb::Click;
    e.x = coordinate(kClientW);
    e.y = coordinate(kClientH);
  } else if (roll < 700) {
    e.verb = r.oneIn(2) ? scenario::Verb::Press : scenario::Verb::Release;
  } else if (roll < 880) {
    e.verb = scenario::Verb::Tick;
    e.count = r.oneIn(200) ? anyLength(r, scenario::kMaxTicks) : r.between(1, 40);
  } else if (roll < 960) {
    e.verb = scenario::Verb::Wait;
    e.count = r.oneIn(200) ? anyLength(r, scenario::kMaxSpanMs) : r.between(0, 2000);
  } else if (roll < 995) {
    e.verb = scenario::Verb::Resize;
    if (r.oneIn(10)) {
      e.x = r.oneIn(2) ? 0 : INT_MAX;
      e.y = r.oneIn(2) ? 0 : INT_MAX;
    } else {
      e.x = static_cast<int>(r.between(0, 40000));
      e.y = static_cast<int>(r.between(0, 40000));
    }
  } else {
    e.verb = scenario::Verb::Close;
  }
  return e;
}

Event Storm::nextEvent() {
  if (corridorMoves_ > 0) {
    --corridorMoves_;
    // Between two bars, where only the two zones lie: the left half pushes the bars left,
    // the right half right.
    Event e;
    e.verb = scenario::Verb::Move;
    // Each shuffle leans to one side or neither, so that the bars reach both limits.
    const bool left = random_.between(1, 10) <= corridorLean_;
    e.x = static_cast<int>(left ? random_.between(2900, 3119) : random_.between(3136, 3355));
    e.y = static_cast<int>(random_.oneIn(2) ? random_.between(1830, 2385) : random_.between(3750, 4305));
    return e;
  }
  if (planAt_ < planEnd_) {
    ++stats_.planEvents;
    return plan_[planAt_++];
  }
  // On the title, now and then the winning plan up to a random point.
  if (run_->screen() == kCourseScreen && random_.oneIn(50)) {
    const rt::Control* clock = run_->runtime().currentForm()->findControl(legend::kClock);
    if (clock && clock->Enabled) {
      corridorMoves_ = random_.between(100, 3000);
      corridorLean_ = static_cast<int>(random_.between(3, 7));  // in ten: the share of leftward pushes
    }
  }
  // Half the time the whole of it, to the clear screen.
  if (!plan_.empty() && run_->screen() == kTitleScreen && random_.oneIn(100)) {
    const auto n = static_cast<std::int64_t>(plan_.size());
    planAt_ = 0;
    planEnd_ = static_cast<std::size_t>(random_.oneIn(2) ? n : random_.between(1, n));
    ++stats_.planEvents;
    return plan_[planAt_++];
  }
  return randomEvent();
}

Stats Storm::stats() const {
  Stats s = stats_;
  if (run_) s.virtualMs += run_->runtime().now();
  return s;
}

std::optional<Failure> Storm::run(std::int64_t events) {
  for (std::int64_t i = 0; i < events; ++i) {
    if (!run_ || run_->ended()) {
      if (run_) stats_.virtualMs += run_->runtime().now();
      run_ = std::make_unique<Run>();
      planAt_ = planEnd_ = 0;
      ++stats_.programs;
    }
    const std::string screen = run_->screen();
    const Event e = nextEvent();
    ++stats_.events;
    ++stats_.screens[screen];
    std::vector<std::string> broken = run_->apply(e);
    if (!broken.empty()) {
      return Failure{seed_, stats_.events, scriptLine(e), screen, std::move(broken), run_->script()};
    }
  }
  return std::nullopt;
}

}  // namespace sorori::storm
