#pragma once

// What the page's host script (runtime/web/canvas_host.js) and the module tell each other
// by name: the build writes these enumerations into the page's interface.js
// (runtime/web/make_interface.py), so that both sides use the same names for the same
// numbers.

namespace rt::web {

// The kinds of pointer input the page hands to the module.
enum class PointerInput { Move, Down, Up, Leave };

}  // namespace rt::web
