#pragma once

// A canvas in memory for the web host's tests: fills are drawn into pixels exactly,
// within the clips; texts and pictures are recorded, and drawn as a small mark at their
// top-left corner so that a moved caption or picture still shows in the pixels.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/draw/canvas.h"

namespace sorori::test {

class RasterCanvas : public rt::draw::Canvas {
 public:
  static constexpr rt::Colour kUnpainted = 0xFF000000u;  // no colour a form can have

  RasterCanvas(int width, int height) : width_(width), height_(height), px_(std::size_t(width) * height, kUnpainted) {}

  int width() const { return width_; }
  int height() const { return height_; }
  rt::Colour at(int x, int y) const { return px_[std::size_t(y) * width_ + x]; }
  const std::vector<rt::Colour>& pixels() const { return px_; }

  void clip(const rt::draw::DeviceRect& r) override { clips_.push_back(current().intersected(r)); }
  void unclip() override { clips_.pop_back(); }
  void fill(const rt::draw::DeviceRect& r, rt::Colour c) override {
    const rt::draw::DeviceRect q = r.intersected(current());
    for (int y = q.y; y < q.bottom(); ++y)
      for (int x = q.x; x < q.right(); ++x) px_[std::size_t(y) * width_ + x] = c;
    ++fills;
  }
  void text(const rt::draw::TextRun& run) override {
    texts.push_back(run);
    fill(mark(run.box), markColour(run.text));
  }
  void picture(const rt::draw::DeviceRect& r, const rt::Picture& p, bool smooth) override {
    pictures.push_back({r, p.resource, smooth});
    fill(mark(r), markColour(p.resource));
  }
  // Every text fits: the marks stand where the text would start.
  rt::draw::TextFit measure(const rt::draw::TextRun& run, int) override { return {0, double(run.box.w)}; }
  // The device pixels whose centres lie inside the outline (and its box) take its fill, at
  // its opacity over what is there; its lines are not drawn.
  void outline(const rt::draw::Outline& o) override {
    ++outlines;
    const auto& pts = o.points;
    const auto inside = [&](double x, double y) {
      bool in = false;
      for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        if ((pts[i].y > y) != (pts[j].y > y) &&
            x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x) {
          in = !in;
        }
      }
      return in;
    };
    const rt::draw::DeviceRect q = current();
    const unsigned a = static_cast<unsigned>(o.opacity * 255 + 0.5);
    for (int y = q.y; y < q.bottom(); ++y) {
      for (int x = q.x; x < q.right(); ++x) {
        const double dx = (x + 0.5) / o.scale - o.origin.x, dy = (y + 0.5) / o.scale - o.origin.y;
        if (dx < 0 || dy < 0 || dx >= o.extent.x || dy >= o.extent.y || !inside(dx, dy)) continue;
        rt::Colour& px = px_[std::size_t(y) * width_ + x];
        rt::Colour blended = 0;
        for (int c = 0; c < 24; c += 8) {
          const unsigned over = (o.fill >> c) & 0xFF, under = (px >> c) & 0xFF;
          blended |= ((over * a + under * (255 - a) + 127) / 255) << c;
        }
        px = blended;
      }
    }
  }

  struct PictureCall {
    rt::draw::DeviceRect rect;
    std::string resource;
    bool smooth;
  };
  std::vector<rt::draw::TextRun> texts;
  std::vector<PictureCall> pictures;
  int fills = 0;
  int outlines = 0;
  bool clipsBalanced() const { return clips_.empty(); }

 private:
  rt::draw::DeviceRect current() const {
    return clips_.empty() ? rt::draw::DeviceRect{0, 0, width_, height_} : clips_.back();
  }
  static rt::draw::DeviceRect mark(const rt::draw::DeviceRect& r) {
    return {r.x, r.y, std::min(3, r.w), std::min(3, r.h)};
  }
  static rt::Colour markColour(const std::string& s) {
    return static_cast<rt::Colour>(std::hash<std::string>{}(s)) & 0xFFFFFFu;
  }

  int width_, height_;
  std::vector<rt::Colour> px_;
  std::vector<rt::draw::DeviceRect> clips_;
};

}  // namespace sorori::test
