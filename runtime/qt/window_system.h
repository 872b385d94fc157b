#pragma once

#include <thread>

namespace rt::qt {

// How the game's window talks to the window system.
//
// On X11 the window's pixels go to the server over the connection, not through a shared
// memory image. With shared memory Qt must wait, before it draws into the image again,
// until the server has read the part it last put on screen: a round trip that puts the
// program to sleep a second time on every frame of motion, since a frame's moving blocks
// are drawn over the places they had the frame before. Over the connection the moving
// rectangles of a frame are written and the program goes back to sleep until its next
// tick; the connection gets a send buffer that holds a whole frame of them, so that a
// frame is never held up waiting for the server to read the first part of it.

// Before the application object is made. A QT_XCB_NO_MITSHM the user set is left as it is.
void prepareWindowSystem();

// Once the application object is made.
void tuneWindowSystemConnection();

// Reads the system's font configuration on a thread of its own while the program starts
// up, so that the first text drawn does not wait for it: the configuration files and the
// caches of every installed font take longer to read than anything else before the first
// frame. Made first thing in main(); finish() (or the end of its life) waits for it, once
// the application object is made and before anything is drawn.
class FontConfigurationWarmUp {
 public:
  FontConfigurationWarmUp();
  ~FontConfigurationWarmUp();
  FontConfigurationWarmUp(const FontConfigurationWarmUp&) = delete;
  FontConfigurationWarmUp& operator=(const FontConfigurationWarmUp&) = delete;
  void finish();

 private:
  std::thread reader_;
};

}  // namespace rt::qt
