/*
 * Lists the blocks that end a run and drives a live program by reports, which should come in time
 * order because the clock only runs forward and each report acts on the state the earlier ones
 * left.
 */
#include "tools/planner/session.h"

namespace sorori::planner {

std::vector<Block> deadlyBlocks(const rt::Form& form) {
  std::vector<Block> out;
  for (const auto& c : form.controls()) {
    if (c->kind() != rt::ControlKind::Block || !c->Visible) continue;
    const std::optional<legend::Entry> e = legend::entryOf(c->name());
    if (!legend::isDeadly(*c, e)) continue;
    // A deadly block without a legend entry is listed as a Wall.
    out.push_back({c->displayName(), c->bounds(), e ? e->role : legend::Role::Wall});
  }
  return out;
}

const rt::Form* Session::screen() const { return runtime().ended() ? nullptr : runtime().currentForm(); }

std::string Session::screenName() const {
  const rt::Form* f = screen();
  return f ? f->name() : std::string();
}

void Session::advanceTo(std::int64_t t) {
  // A past instant leaves the clock alone, so a late report lands at the current time.
  if (t > runtime().now()) runtime().runFor(t - runtime().now());
}

void Session::apply(const Report& r) {
  advanceTo(r.t);
  runtime().mouseMove(r.at.x, r.at.y);
  if (r.click) {
    runtime().mousePress();
    runtime().mouseRelease();
  }
}

void Session::leaveWindow() { runtime().mouseMove(-10 * kPixel, -10 * kPixel); }

std::unique_ptr<Session> Session::replay(const std::vector<Report>& reports) {
  auto s = std::make_unique<Session>();
  for (const Report& r : reports) s->apply(r);
  return s;
}

Report startClick(const rt::Form& title, std::int64_t t) {
  const rt::Rect b = title.control("Label1").bounds();
  // Integer division drops the part pixel: were kPixel 15, a middle of 1000 would become 66 * 15 =
  // 990.
  const int cx = (b.left + b.width / 2) / kPixel * kPixel;
  const int cy = (b.top + b.height / 2) / kPixel * kPixel;
  return {{cx, cy}, t, true, "Label1", "click ＳＴＡＲＴ on the title: a fresh course"};
}

}  // namespace sorori::planner
