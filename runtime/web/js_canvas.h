#pragma once

#include "runtime/web/web_host.h"

namespace rt::web {

// The canvas and the page of a browser, reached through the page's host script
// (runtime/web/canvas_host.js), which the page hands to the module as `sororiHost`.
class JsCanvas : public Canvas {
 public:
  void clip(const DeviceRect& r) override;
  void unclip() override;
  void fill(const DeviceRect& r, Colour c) override;
  void text(const draw::TextRun& run) override;
  draw::TextFit measure(const draw::TextRun& run, int stretch) override;
  void picture(const DeviceRect& r, const Picture& picture, bool smooth) override;
  void prepare(const Picture& picture) override;
  void outline(const draw::Outline& outline) override;
};

class JsPage : public Page {
 public:
  void screen(const std::string& name) override;
  void caption(const std::string& text) override;
  void icon(const Picture& picture) override;
  void clientSize(int cssWidth, int cssHeight, const DeviceRect& device) override;
  void ended() override;
  void running(bool on) override;
};

}  // namespace rt::web
