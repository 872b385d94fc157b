#pragma once

class QWindow;

namespace rt::qt {

// How the game's window talks to the window system.
//
// On X11 the window's pixels go to the server over the connection, not through a shared
// memory image, where the system lets the connection have a send buffer large enough.
// With shared memory Qt must wait, before it draws into the image again, until the server
// has read the part it last put on screen: a round trip that puts the program to sleep a
// second time on every frame of motion, since a frame's moving blocks are drawn over the
// places they had the frame before. Over the connection the moving rectangles of a frame
// are written and the program goes back to sleep until its next tick, provided the send
// buffer takes a whole frame of them: a writer may go on while the unread part of its
// socket is under a quarter of the buffer, and a frame of the revolving crosses is some
// 150 kB (up to 180 kB). The kernel grants twice what is asked, up to twice its
// net.core.wmem_max; with a smaller limit (Debian's own is 208 kB) a frame would wait for
// the server all the same, and Qt's shared memory stays.

// The send buffer asked for the connection.
inline constexpr long kSendBufferBytes = 1L << 20;

// Whether the pixels go over the connection, given net.core.wmem_max (negative: unknown).
bool pixelsOverConnection(long maxSendBufferBytes);

// Before the application object is made. A QT_XCB_NO_MITSHM the user set is left as it is.
void prepareWindowSystem();

// Once the application object is made.
void tuneWindowSystemConnection();

}  // namespace rt::qt
