// A finger as a trackpad while a run of the game is on: from the start of a run to its
// end (the module tells the canvas host, `running(on)`), a touch pointer no longer puts
// the cursor where it lands. Its motion moves the cursor, scaled by a gain that lets a
// thumb's sweep cross the whole client area; the cursor stays inside the client area;
// lifting the finger leaves the cursor where it is (no leave, no move), laying it down
// again anywhere moves nothing, and a tap is a click where the cursor is. So every place
// the cursor takes in a run is reached by motion, as with a mouse: nothing jumps.
//
// Outside a run, and for a mouse or a pen always, the canvas host handles the pointer
// as before. While touch steers the cursor the game draws it, opaque (the fingertip
// hides what it steers).
'use strict';

class SororiTouchPad {
  // A thumb's sweep, in CSS pixels: the gain makes it cross the client area's width.
  static SWEEP = 240;
  static TAP_MS = 400;
  static TAP_SLOP = 6;

  // `host` is the canvas host (SororiCanvasHost); `client` holds the canvas the cursor
  // is drawn over.
  constructor(host, client) {
    this.host = host;
    this.client = client;
    this.on = false;       // a run is on
    this.finger = null;    // the touch steering: {id, x, y, t, strayed} in CSS pixels
    this.cursor = null;    // [x, y] design pixels, where the game has the cursor
    this.steered = false;  // touch has moved the cursor in this run
    this.drawn = false;    // the game draws the cursor
  }

  // Design size of the client area.
  static SIZE = [657, 477];

  gain() {
    const w = this.host.canvas.getBoundingClientRect().width;
    return Math.max(1, w / SororiTouchPad.SWEEP);
  }

  // The module says a run is on or over.
  running(on) {
    this.on = on;
    if (on) {
      const p = this.host.lastPoint;
      this.cursor = p ? [p[0], p[1]] : null;
      // A finger on the canvas as the run starts steers from here on, by its motion.
      const t = this.host.touch;
      if (t) {
        this.finger = {id: t.id, x: t.lastX ?? t.x, y: t.lastY ?? t.y, t: -Infinity, strayed: true};
        this.host.touch = null;
      }
    } else {
      this.steered = false;
      this.draw();
    }
  }

  // Takes the pointer event `e` of kind 'down', 'move', 'up' or 'cancel' when it is the
  // pad's; `send(kind, e, point)` hands a pointer input to the game at a design point.
  take(kind, e, send) {
    if (e.pointerType !== 'touch') return false;
    if (!this.on) {
      // The rest of a touch that steered a run that is now over does nothing.
      if (this.finger && this.finger.id === e.pointerId) {
        if (kind === 'up' || kind === 'cancel') this.finger = null;
        return true;
      }
      return false;
    }
    const f = this.finger;
    if (kind === 'down') {
      if (!e.isPrimary) return true;
      // Laid down anywhere: nothing moves.
      this.finger = {id: e.pointerId, x: e.clientX, y: e.clientY, t: e.timeStamp, strayed: false};
      return true;
    }
    if (!f || f.id !== e.pointerId) return true;
    if (kind === 'move') {
      const all = e.getCoalescedEvents ? e.getCoalescedEvents() : [];
      for (const one of all.length ? all : [e]) {
        // A block touched on the way ends the run: the rest of the stroke goes nowhere.
        if (!this.on) break;
        this.moveBy(one, send);
      }
      this.draw();
      return true;
    }
    this.finger = null;
    if (kind === 'up' && !f.strayed && e.timeStamp - f.t <= SororiTouchPad.TAP_MS && this.cursor) {
      send(SororiInterface.PointerInput.Down, e, this.cursor);
      send(SororiInterface.PointerInput.Up, e, this.cursor);
    }
    return true;
  }

  moveBy(e, send) {
    const f = this.finger;
    const dx = e.clientX - f.x, dy = e.clientY - f.y;
    f.x = e.clientX;
    f.y = e.clientY;
    if (Math.hypot(dx, dy) > 0) f.moved = (f.moved || 0) + Math.hypot(dx, dy);
    if ((f.moved || 0) > SororiTouchPad.TAP_SLOP) f.strayed = true;
    if (!this.cursor || (!dx && !dy)) return;
    const k = this.gain() / this.host.scale;  // design pixels per CSS pixel of the finger
    const [w, h] = SororiTouchPad.SIZE;
    // Inside the client area: its last whole pixel at most.
    const to = [Math.min(w - 0.5, Math.max(0, this.cursor[0] + dx * k)),
                Math.min(h - 0.5, Math.max(0, this.cursor[1] + dy * k))];
    // Every position the finger passed (the canvas host hands each of a frame's), as a
    // mouse's: a fast stroke meets the blocks a mouse as fast would.
    this.cursor = to;
    this.steered = true;
    send(SororiInterface.PointerInput.Move, e, to);
  }

  // The cursor touch steers is drawn by the game, where the game has it, while touch
  // steers it in a run; told only when that changes.
  draw() {
    const shown = !!(this.on && this.steered && this.cursor);
    if (shown === this.drawn || !this.host.module) return;
    this.drawn = shown;
    this.host.module._sorori_draw_cursor(shown ? 1 : 0, performance.now());
    this.host.schedule();
  }
}
