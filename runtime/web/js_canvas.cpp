/*
 * Carries the module's drawing and page notices over to JavaScript. Each EM_JS block defines a C
 * function whose body is JavaScript, and the JsCanvas and JsPage methods break their arguments
 * down into numbers and addresses to call one. Strings and arrays cross as an address and a count,
 * so their owner must keep them alive until the call returns. Neither class keeps state here:
 * calls reach the page in the order they are made, and Module.sororiHost must be in place before
 * the first.
 */
#include "runtime/web/js_canvas.h"

#include <emscripten.h>

// Each call goes to the page's host script; colours go as &H00BBGGRR& values, text as
// UTF-8 bytes in the module's memory.

// clang-format off
EM_JS(void, sorori_js_clip, (int x, int y, int w, int h), { Module.sororiHost.clip(x, y, w, h); });
EM_JS(void, sorori_js_unclip, (), { Module.sororiHost.unclip(); });
EM_JS(void, sorori_js_fill, (int x, int y, int w, int h, int colour), {
  Module.sororiHost.fill(x, y, w, h, colour);
});
// UTF8ToString reads at most `length` bytes and stops early at a zero byte. `!!` turns the C flag
// into a JavaScript boolean.
EM_JS(void, sorori_js_text, (int x, int y, int w, int h, const char* text, int length, double size, int weight,
                             int colour, int align, int middle, int stretch), {
  Module.sororiHost.text(x, y, w, h, UTF8ToString(text, length), size, weight, colour, align, !!middle, stretch);
});
EM_JS(double, sorori_js_measure, (const char* text, int length, double size, int weight), {
  return Module.sororiHost.measure(UTF8ToString(text, length), size, weight);
});
EM_JS(void, sorori_js_picture_resource, (int x, int y, int w, int h, const char* name, int length, int smooth), {
  Module.sororiHost.pictureResource(x, y, w, h, UTF8ToString(name, length), !!smooth);
});
EM_JS(void, sorori_js_prepare, (const char* name, int length), { Module.sororiHost.image(UTF8ToString(name, length)); });
// HEAPU32 is indexed in 32-bit words, so the byte address is divided by 4: a 10 x 4 picture at
// address 4096 is words 1024 to 1063. subarray is a view of module memory, not a copy, so it holds
// these pixels only while that memory is left alone.
EM_JS(void, sorori_js_picture_pixels, (int x, int y, int w, int h, const unsigned* argb, int pw, int ph, int smooth), {
  Module.sororiHost.picturePixels(x, y, w, h, HEAPU32.subarray(argb >> 2, (argb >> 2) + pw * ph), pw, ph, !!smooth);
});
// `count` is in points, each two doubles: 3 points span 6 elements of HEAPF64, whose index is the
// byte address divided by 8.
EM_JS(void, sorori_js_outline, (double x, double y, double w, double h, double scale, const double* points,
                                int count, int fill, int line, double lineWidth, double opacity), {
  Module.sororiHost.outline(x, y, w, h, scale, HEAPF64.subarray(points >> 3, (points >> 3) + 2 * count), fill,
                            line, lineWidth, opacity);
});
EM_JS(void, sorori_js_screen, (const char* name, int length), { Module.sororiHost.screen(UTF8ToString(name, length)); });
EM_JS(void, sorori_js_caption, (const char* text, int length), { Module.sororiHost.caption(UTF8ToString(text, length)); });
// A width of 0 stands for no pixels: the page then gets null and the address is not used.
EM_JS(void, sorori_js_icon, (const unsigned* argb, int w, int h), {
  Module.sororiHost.icon(w > 0 ? HEAPU32.subarray(argb >> 2, (argb >> 2) + w * h) : null, w, h);
});
EM_JS(void, sorori_js_client_size, (int cssWidth, int cssHeight, int deviceWidth, int deviceHeight), {
  Module.sororiHost.clientSize(cssWidth, cssHeight, deviceWidth, deviceHeight);
});
EM_JS(void, sorori_js_ended, (), { Module.sororiHost.ended(); });
EM_JS(void, sorori_js_running, (int on), { Module.sororiHost.running(on !== 0); });
// clang-format on

namespace rt::web {

namespace {

// Bytes, not characters, as UTF8ToString expects: "é" counts 2.
int length(const std::string& s) { return static_cast<int>(s.size()); }
// Keeps the low 24 bits, so the result is never negative as an int: 0x800000FF becomes 255.
int colourValue(Colour c) { return static_cast<int>(c & 0xFFFFFFu); }

}  // namespace

void JsCanvas::clip(const DeviceRect& r) { sorori_js_clip(r.x, r.y, r.w, r.h); }

void JsCanvas::unclip() { sorori_js_unclip(); }

void JsCanvas::fill(const DeviceRect& r, Colour c) { sorori_js_fill(r.x, r.y, r.w, r.h, colourValue(c)); }

void JsCanvas::text(const draw::TextRun& t) {
  sorori_js_text(t.box.x, t.box.y, t.box.w, t.box.h, t.text.data(), length(t.text), t.pixelSize, t.weight,
                 colourValue(t.colour), static_cast<int>(t.align), t.middle ? 1 : 0, t.stretch);
}

draw::TextFit JsCanvas::measure(const draw::TextRun& t, int stretch) {
  // The page narrows glyphs by scaling them: a line's width scales with them.
  const double natural = sorori_js_measure(t.text.data(), length(t.text), t.pixelSize, t.weight);
  // A natural width of 200 at stretch 50 gives 100. The `stretch` argument counts here, not the
  // run's own; the second value is the box width to compare with.
  return {stretch == 100 ? natural : natural * stretch / 100, static_cast<double>(t.box.w)};
}

void JsCanvas::picture(const DeviceRect& r, const Picture& p, bool smooth) {
  // Pixels in memory win over a resource name; a picture with neither draws nothing. `argb` must
  // hold at least width * height values, as the page's view is sized from those two.
  if (!p.argb.empty() && p.width > 0 && p.height > 0) {
    sorori_js_picture_pixels(r.x, r.y, r.w, r.h, p.argb.data(), p.width, p.height, smooth ? 1 : 0);
  } else if (!p.resource.empty()) {
    sorori_js_picture_resource(r.x, r.y, r.w, r.h, p.resource.data(), length(p.resource), smooth ? 1 : 0);
  }
}

void JsCanvas::prepare(const Picture& p) {
  // Only a named resource can be fetched ahead; bare pixels are already in memory.
  if (!p.resource.empty()) sorori_js_prepare(p.resource.data(), length(p.resource));
}

void JsCanvas::outline(const draw::Outline& o) {
  // DesignPoint is two doubles, x then y: the page reads them as one array.
  static_assert(sizeof(draw::DesignPoint) == 2 * sizeof(double));
  sorori_js_outline(o.origin.x, o.origin.y, o.extent.x, o.extent.y, o.scale, &o.points.data()->x, static_cast<int>(o.points.size()),
                    colourValue(o.fill), colourValue(o.line), o.lineWidth, o.opacity);
}

void JsPage::screen(const std::string& name) { sorori_js_screen(name.data(), length(name)); }

void JsPage::caption(const std::string& text) { sorori_js_caption(text.data(), length(text)); }

void JsPage::icon(const Picture& p) {
  // Unlike JsCanvas::picture, this does not fall back on the resource name: a picture without
  // pixels is sent as no icon.
  const bool pixels = !p.argb.empty() && p.width > 0 && p.height > 0;
  sorori_js_icon(pixels ? p.argb.data() : nullptr, pixels ? p.width : 0, pixels ? p.height : 0);
}

void JsPage::clientSize(int cssWidth, int cssHeight, const DeviceRect& device) {
  sorori_js_client_size(cssWidth, cssHeight, device.w, device.h);
}

void JsPage::ended() { sorori_js_ended(); }

void JsPage::running(bool on) { sorori_js_running(on ? 1 : 0); }

}  // namespace rt::web
