// The web host's page side: draws on one canvas what the module's WebHost asks for, and
// hands the canvas's pointer input and the page's display frames to the module, always
// with the page's monotonic clock (performance.now(), milliseconds).
//
// The module (built with runtime/web/js_canvas.cpp) exports:
//   _sorori_start(now, ratio)        start the program
//   _sorori_frame(now)               a display frame: catch up, draw the damage
//   _sorori_advance(now)             a timer's wake-up: catch up only
//   _sorori_pointer(kind, now, x, y) pointer input in CSS pixels of the canvas
//   _sorori_next_wake()              real time of the next timer deadline, or -1
//   _sorori_damaged()                1 while something waits to be drawn
//   _sorori_set_ratio(ratio)         another device pixel ratio
//   _sorori_repaint()                draw everything again (a picture arrived)
// and calls back the methods of this object as `Module.sororiHost`.
'use strict';

class SororiCanvasHost {
  static POINTER_MOVE = 0;
  static POINTER_DOWN = 1;
  static POINTER_UP = 2;
  static POINTER_LEAVE = 3;
  // A deadline this close (a display frame and a little) is caught up by the display
  // frames rather than by a timer.
  static FRAME_HORIZON_MS = 20;

  // `page` shows the caption, icon and end: {caption(text), icon(url), ended()}.
  // `fontFamily` names the face every text is drawn in, `fontMetrics` its line metrics
  // ({unitsPerEm, ascent, descent}, as the desktop's font engine reads them).
  constructor(canvas, page, fontFamily, fontMetrics) {
    this.canvas = canvas;
    this.ctx = canvas.getContext('2d', {alpha: false});
    this.page = page;
    this.fontFamily = fontFamily;
    this.fontMetrics = fontMetrics;
    this.module = null;
    this.images = new Map();
    this.frameRequest = 0;
    this.wakeTimer = 0;
    this.wakeAt = -1;
    this.stopped = false;
    this.ratio = window.devicePixelRatio || 1;
  }

  // --------------------------------------------------------------- the clock and input

  // Starts the program of `module` on this canvas.
  run(module) {
    this.module = module;
    this.stopped = false;
    if (!this.listening) this.listen();
    this.module._sorori_start(performance.now(), this.ratio);
    // The first screen is drawn at once, not a display frame later.
    this.frame();
  }

  listen() {
    this.listening = true;
    const c = this.canvas;
    const at = (e) => {
      const r = c.getBoundingClientRect();
      return [e.clientX - r.left, e.clientY - r.top];
    };
    const send = (kind, e) => {
      if (!this.module || this.stopped) return;
      const [x, y] = at(e);
      // An input runs at the time it happened, never before what the clock has seen.
      this.module._sorori_pointer(kind, Math.min(e.timeStamp, performance.now()), x, y);
    };
    c.addEventListener('pointermove', (e) => {
      // Every position the pointer passed, not only the last of the frame: a fast stroke
      // must still meet the thin blocks it crosses.
      const all = e.getCoalescedEvents ? e.getCoalescedEvents() : [];
      for (const one of all.length ? all : [e]) send(SororiCanvasHost.POINTER_MOVE, one);
      this.schedule();
    });
    c.addEventListener('pointerdown', (e) => {
      if (e.button !== 0) return;
      // The release counts where it happens, also outside the canvas.
      try {
        c.setPointerCapture(e.pointerId);
      } catch (err) {
        // A pointer the browser no longer knows: its release comes as it may.
      }
      send(SororiCanvasHost.POINTER_DOWN, e);
      this.schedule();
    });
    c.addEventListener('pointerup', (e) => {
      if (e.button !== 0) return;
      send(SororiCanvasHost.POINTER_UP, e);
      this.schedule();
    });
    c.addEventListener('pointerleave', (e) => {
      send(SororiCanvasHost.POINTER_LEAVE, e);
      this.schedule();
    });
    c.addEventListener('contextmenu', (e) => e.preventDefault());
    this.watchRatio();
  }

  // A zoom or a move to another screen changes the device pixel ratio.
  watchRatio() {
    const query = matchMedia(`(resolution: ${this.ratio}dppx)`);
    query.addEventListener('change', () => {
      this.ratio = window.devicePixelRatio || 1;
      if (this.module && !this.stopped) {
        this.module._sorori_set_ratio(this.ratio);
        this.schedule();
      }
      this.watchRatio();
    }, {once: true});
  }

  // Draws at the next display frame while something waits to be drawn. While a tick that
  // may change the drawing falls due within a few frames, the display frames themselves
  // catch the runtime up, one frame after the other; otherwise a timer wakes the page at
  // the time the module asks for (a tick that changes nothing costs no frame, and ticks
  // known to change nothing wait for a later wake).
  schedule() {
    if (this.stopped || !this.module) return;
    const wake = this.module._sorori_next_wake();
    const now = performance.now();
    if (this.module._sorori_damaged() || (wake >= 0 && wake - now <= SororiCanvasHost.FRAME_HORIZON_MS)) {
      this.cancelWake();
      if (!this.frameRequest) this.frameRequest = requestAnimationFrame(() => this.frame());
      return;
    }
    if (wake < 0) {
      this.cancelWake();
      return;
    }
    // The module counts whole milliseconds of the clock: a deadline falls due once the
    // clock has reached it, so the timer waits the whole milliseconds up to it, never less.
    const at = Math.max(0, Math.ceil(wake - now));
    if (this.wakeTimer && this.wakeAt === wake) return;
    this.cancelWake();
    this.wakeAt = wake;
    this.wakeTimer = setTimeout(() => this.wake(), at);
  }

  cancelWake() {
    if (this.wakeTimer) clearTimeout(this.wakeTimer);
    this.wakeTimer = 0;
  }

  wake() {
    this.wakeTimer = 0;
    if (this.stopped) return;
    this.module._sorori_advance(performance.now());
    this.schedule();
  }

  frame() {
    this.frameRequest = 0;
    if (this.stopped) return;
    this.alignToDevicePixels();
    this.module._sorori_frame(performance.now());
    if (!this.drawn) {
      this.drawn = true;
      performance.mark('sorori-first-frame');
    }
    this.schedule();
  }

  // --------------------------------------------------------------- called by the module

  clip(x, y, w, h) {
    this.ctx.save();
    this.ctx.beginPath();
    this.ctx.rect(x, y, w, h);
    this.ctx.clip();
  }

  unclip() {
    this.ctx.restore();
  }

  static css(colour) {
    // &H00BBGGRR&
    const r = colour & 0xff, g = (colour >> 8) & 0xff, b = (colour >> 16) & 0xff;
    return `rgb(${r},${g},${b})`;
  }

  fill(x, y, w, h, colour) {
    this.ctx.fillStyle = SororiCanvasHost.css(colour);
    this.ctx.fillRect(x, y, w, h);
  }

  font(size, weight) {
    return `${weight >= 600 ? 'bold ' : ''}${size}px "${this.fontFamily}"`;
  }

  // Lines of text in a box, as the desktop window lays them out: one line below the
  // other, each as high as the face's ascent and descent; from the top of the box or
  // centred in it; each line aligned on its own; baselines on whole pixels. Where
  // `condense` holds and the widest line does not fit, the text is narrowed by whole
  // percents, to half its width at most; its height and place stay.
  text(x, y, w, h, text, size, weight, colour, align, middle, condense) {
    const ctx = this.ctx;
    ctx.font = this.font(size, weight);
    ctx.fillStyle = SororiCanvasHost.css(colour);
    ctx.textBaseline = 'alphabetic';
    ctx.textAlign = 'left';
    const lines = text.split('\n');
    const widths = lines.map((l) => ctx.measureText(l).width);
    let stretch = 1;
    const natural = Math.max(...widths);
    if (condense && natural > w && natural > 0) {
      let s = Math.max(50, Math.floor((100 * w) / natural));
      while (s > 50 && (natural * s) / 100 > w) --s;
      stretch = s / 100;
    }
    const m = this.fontMetrics;
    const ascent = (m.ascent * size) / m.unitsPerEm;
    const lineHeight = ((m.ascent + m.descent) * size) / m.unitsPerEm;
    const top = middle ? y + (h - lines.length * lineHeight) / 2 : y;
    lines.forEach((line, i) => {
      const lw = widths[i] * stretch;
      let lx = x;
      if (align === 1) lx = x + w - lw;
      else if (align === 2) lx = x + (w - lw) / 2;
      ctx.save();
      ctx.translate(Math.round(lx), Math.round(top + i * lineHeight + ascent));
      if (stretch !== 1) ctx.scale(stretch, 1);
      ctx.fillText(line, 0, 0);
      ctx.restore();
    });
  }

  // A picture from the site's files: a resource ":/assets/x.png" is the file assets/x.png.
  image(name) {
    let img = this.images.get(name);
    if (!img) {
      img = new Image();
      img.onload = () => {
        if (this.module && !this.stopped) {
          this.module._sorori_repaint();
          this.schedule();
        }
      };
      img.src = name.replace(/^:\//, '');
      this.images.set(name, img);
    }
    return img;
  }

  pictureResource(x, y, w, h, name, smooth) {
    const img = this.image(name);
    if (!img.complete || !img.naturalWidth) return;  // drawn again once it has arrived
    this.ctx.imageSmoothingEnabled = smooth;
    this.ctx.drawImage(img, x, y, w, h);
  }

  static pixelCanvas(argb, pw, ph) {
    const c = document.createElement('canvas');
    c.width = pw;
    c.height = ph;
    const cx = c.getContext('2d');
    const data = cx.createImageData(pw, ph);
    for (let i = 0; i < pw * ph; ++i) {
      const p = argb[i];
      data.data[4 * i] = (p >>> 16) & 0xff;
      data.data[4 * i + 1] = (p >>> 8) & 0xff;
      data.data[4 * i + 2] = p & 0xff;
      data.data[4 * i + 3] = (p >>> 24) & 0xff;
    }
    cx.putImageData(data, 0, 0);
    return c;
  }

  picturePixels(x, y, w, h, argb, pw, ph, smooth) {
    this.ctx.imageSmoothingEnabled = smooth;
    this.ctx.drawImage(SororiCanvasHost.pixelCanvas(argb, pw, ph), x, y, w, h);
  }

  // The canvas carries the name of the screen on view, as its `data-screen`.
  screen(name) {
    this.canvas.dataset.screen = name;
  }

  caption(text) {
    this.page.caption(text);
  }

  icon(argb, w, h) {
    if (!argb) return;
    const key = argb.join(',');
    if (key !== this.iconKey) {
      this.iconKey = key;
      this.iconUrl = SororiCanvasHost.pixelCanvas(argb, w, h).toDataURL('image/png');
    }
    this.page.icon(this.iconUrl);
  }

  // The canvas has one pixel for each device pixel: its CSS size is its device size over
  // the ratio (so 657 x 477 at whole ratios), and it is nudged onto the device pixel grid
  // of the page, so that nothing is resampled and a pointer on a device pixel is on that
  // pixel of the canvas.
  clientSize(cssWidth, cssHeight, deviceWidth, deviceHeight) {
    const c = this.canvas;
    const k = this.ratio;
    c.style.width = `${deviceWidth / k}px`;
    c.style.height = `${deviceHeight / k}px`;
    if (c.width !== deviceWidth || c.height !== deviceHeight) {
      c.width = deviceWidth;
      c.height = deviceHeight;
    }
    this.alignToDevicePixels();
  }

  // Moves the canvas by less than a device pixel onto the grid of device pixels, once the
  // page around it has been laid out anew.
  alignToDevicePixels() {
    const c = this.canvas;
    const k = this.ratio;
    const r = c.getBoundingClientRect();
    const off = (v) => (Math.round(v * k) - v * k) / k;
    const dx = off(r.left + window.scrollX), dy = off(r.top + window.scrollY);
    if (Math.abs(dx * k) < 0.02 && Math.abs(dy * k) < 0.02) return;
    c.style.position = 'relative';
    c.style.left = `${(parseFloat(c.style.left) || 0) + dx}px`;
    c.style.top = `${(parseFloat(c.style.top) || 0) + dy}px`;
  }

  ended() {
    this.stopped = true;
    delete this.canvas.dataset.screen;
    if (this.frameRequest) cancelAnimationFrame(this.frameRequest);
    if (this.wakeTimer) clearTimeout(this.wakeTimer);
    this.frameRequest = 0;
    this.wakeTimer = 0;
    this.page.ended();
  }
}
