// The web host's page side: draws on one canvas what the module's WebHost asks for, and
// hands the canvas's pointer input and the page's display frames to the module, always
// with the page's monotonic clock (performance.now(), milliseconds).
//
// The module (built with runtime/web/js_canvas.cpp) exports:
//   _sorori_start(now, ratio)        start the program
//   _sorori_frame(now)               a display frame: catch up, draw the damage
//   _sorori_advance(now)             a timer's wake-up: catch up only
//   _sorori_pointer(kind, now, x, y) pointer input in design pixels of the canvas (CSS
//                                    pixels over the page's scale)
//   _sorori_next_wake()              real time of the next timer deadline, or -1
//   _sorori_damaged()                1 while something waits to be drawn
//   _sorori_set_ratio(ratio)         another ratio of device pixels to design pixels
//   _sorori_repaint()                draw everything again (a picture arrived)
//   _sorori_hide(now), _sorori_show(now)  the page is hidden, on view again
// and calls back the methods of this object as `Module.sororiHost`.
'use strict';

class SororiCanvasHost {
  static POINTER_MOVE = 0;
  static POINTER_DOWN = 1;
  static POINTER_UP = 2;
  static POINTER_LEAVE = 3;

  // A touch is a tap, a click where the finger was laid, when it lifts within TAP_MS and
  // never strays more than TAP_SLOP CSS pixels.
  static TAP_MS = 400;
  static TAP_SLOP = 6;

  // `page` shows the caption, icon, state and end: {caption(text), icon(url),
  // status(text), ended()}, and may take pointerOut(), told when the cursor has left the
  // canvas (the page may lay itself out anew then without moving anything under it).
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
    this.stopped = false;
    this.ratio = window.devicePixelRatio || 1;
    // The page's scale of the game: design pixels to CSS pixels. The module draws at
    // `ratio * scale` device pixels per design pixel, so the pixel rule is that of the
    // effective ratio.
    this.scale = 1;
    // Pictures by file name, for a page that carries them itself ({'assets/x.png': url}).
    this.files = null;
    this.inside = false;  // the runtime's cursor is on the canvas
    this.touch = null;    // the finger that is the cursor: {id, x, y, t, strayed}
    this.hidden = false;
  }

  effectiveRatio() {
    return this.ratio * this.scale;
  }

  // The page scales the game by `scale`; the canvas is sized again and drawn anew.
  setScale(scale) {
    if (scale === this.scale) return;
    this.scale = scale;
    if (this.module && !this.stopped) {
      this.module._sorori_set_ratio(this.effectiveRatio());
      this.schedule();
    }
  }

  // --------------------------------------------------------------- the clock and input

  // Starts the program of `module` on this canvas.
  run(module) {
    this.module = module;
    this.stopped = false;
    this.hidden = false;
    this.inside = false;
    this.touch = null;
    if (!this.listening) this.listen();
    this.module._sorori_start(performance.now(), this.effectiveRatio());
    this.visibility();
    this.schedule();
  }

  listen() {
    this.listening = true;
    const c = this.canvas;
    // Design pixels from the canvas's top-left corner.
    const at = (e) => {
      const r = c.getBoundingClientRect();
      return [(e.clientX - r.left) / this.scale, (e.clientY - r.top) / this.scale];
    };
    const running = () => this.module && !this.stopped;
    const send = (kind, e, point) => {
      if (!running()) return;
      const [x, y] = point || at(e);
      // An input runs at the time it happened, never before what the clock has seen.
      this.module._sorori_pointer(kind, Math.min(e.timeStamp, performance.now()), x, y);
      if (kind === SororiCanvasHost.POINTER_LEAVE) {
        if (this.inside) {
          this.inside = false;
          if (this.page.pointerOut) this.page.pointerOut();
        }
      } else {
        this.inside = true;
      }
    };
    const leave = (e) => {
      if (this.inside) send(SororiCanvasHost.POINTER_LEAVE, e);
    };
    const onCanvas = (e) => {
      const r = c.getBoundingClientRect();
      return e.clientX >= r.left && e.clientX < r.right && e.clientY >= r.top && e.clientY < r.bottom;
    };
    const isTouch = (e) => e.pointerType === 'touch';

    // A move that goes nowhere on the screen is the browser's own, after the page moved
    // under a still pointer: the player did not move, so the game sees nothing of it.
    // Every pointer's last place on the screen, wherever on the page it was.
    const places = new Map();
    let still = null;
    window.addEventListener('pointermove', (e) => {
      const last = places.get(e.pointerId);
      still = last && last[0] === e.screenX && last[1] === e.screenY ? e : null;
      places.set(e.pointerId, [e.screenX, e.screenY]);
    }, {capture: true});
    window.addEventListener('pointerdown', (e) => places.set(e.pointerId, [e.screenX, e.screenY]), {capture: true});

    c.addEventListener('pointermove', (e) => {
      if (isTouch(e)) {
        const t = this.touch;
        if (!t || t.id !== e.pointerId) return;
        if (Math.hypot(e.clientX - t.x, e.clientY - t.y) > SororiCanvasHost.TAP_SLOP) t.strayed = true;
        // A finger off the canvas is the cursor out of the window.
        if (!onCanvas(e)) {
          leave(e);
          this.schedule();
          return;
        }
      } else if (still === e) {
        return;
      }
      // Every position the pointer passed, not only the last of the frame: a fast stroke
      // must still meet the thin blocks it crosses.
      const all = e.getCoalescedEvents ? e.getCoalescedEvents() : [];
      for (const one of all.length ? all : [e]) send(SororiCanvasHost.POINTER_MOVE, one);
      this.schedule();
    });
    c.addEventListener('pointerdown', (e) => {
      if (isTouch(e)) {
        // A finger laid on the canvas is the cursor arriving there; a second finger is none.
        if (!e.isPrimary) return;
        this.touch = {id: e.pointerId, x: e.clientX, y: e.clientY, t: e.timeStamp, at: at(e), strayed: false};
        send(SororiCanvasHost.POINTER_MOVE, e);
        this.schedule();
        return;
      }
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
      if (isTouch(e)) {
        const t = this.touch;
        if (!t || t.id !== e.pointerId) return;
        this.touch = null;
        // A tap is a click where the finger was laid; any lift is the cursor leaving.
        if (!t.strayed && e.timeStamp - t.t <= SororiCanvasHost.TAP_MS) {
          send(SororiCanvasHost.POINTER_DOWN, e, t.at);
          send(SororiCanvasHost.POINTER_UP, e, t.at);
        }
        leave(e);
        this.schedule();
        return;
      }
      if (e.button !== 0) return;
      send(SororiCanvasHost.POINTER_UP, e);
      this.schedule();
    });
    c.addEventListener('pointercancel', (e) => {
      // The browser took the finger (or the pen) for itself: no click, the cursor is gone.
      if (this.touch && this.touch.id === e.pointerId) this.touch = null;
      leave(e);
      this.schedule();
    });
    c.addEventListener('pointerleave', (e) => {
      if (isTouch(e)) return;  // the lift has told it
      send(SororiCanvasHost.POINTER_LEAVE, e);
      this.schedule();
    });
    c.addEventListener('contextmenu', (e) => e.preventDefault());
    document.addEventListener('visibilitychange', () => this.visibility());
    this.watchRatio();
  }

  // While the page is hidden the game holds its time; shown again, it goes on from there.
  visibility() {
    if (!this.module || this.stopped) return;
    if (document.hidden && !this.hidden) {
      this.hidden = true;
      this.module._sorori_hide(performance.now());
      if (this.frameRequest) cancelAnimationFrame(this.frameRequest);
      if (this.wakeTimer) clearTimeout(this.wakeTimer);
      this.frameRequest = 0;
      this.wakeTimer = 0;
    } else if (!document.hidden && this.hidden) {
      this.hidden = false;
      this.module._sorori_show(performance.now());
      this.schedule();
    }
  }

  // A zoom or a move to another screen changes the device pixel ratio.
  watchRatio() {
    const query = matchMedia(`(resolution: ${this.ratio}dppx)`);
    query.addEventListener('change', () => {
      this.ratio = window.devicePixelRatio || 1;
      if (this.module && !this.stopped) {
        this.module._sorori_set_ratio(this.effectiveRatio());
        this.schedule();
      }
      if (this.page.ratioChanged) this.page.ratioChanged();
      this.watchRatio();
    }, {once: true});
  }

  // Draws at the next display frame while something waits to be drawn; wakes at the next
  // timer deadline otherwise. A tick that changes nothing costs no frame.
  schedule() {
    if (this.stopped || !this.module || this.hidden) return;
    if (this.module._sorori_damaged()) {
      if (!this.frameRequest) this.frameRequest = requestAnimationFrame(() => this.frame());
    }
    if (this.wakeTimer) {
      clearTimeout(this.wakeTimer);
      this.wakeTimer = 0;
    }
    const wake = this.module._sorori_next_wake();
    if (wake >= 0) this.wakeTimer = setTimeout(() => this.wake(), Math.max(0, wake - performance.now()));
  }

  wake() {
    this.wakeTimer = 0;
    if (this.stopped || this.hidden) return;
    this.module._sorori_advance(performance.now());
    this.schedule();
  }

  frame() {
    this.frameRequest = 0;
    if (this.stopped || this.hidden) return;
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
      const file = name.replace(/^:\//, '');
      img.src = (this.files && this.files[file]) || file;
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

  status(text) {
    this.page.status(text);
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
  // the device pixel ratio (so 657 x 477 times the scale), and it is nudged onto the device pixel grid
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
    // The nudge is worked out from where the layout puts the canvas, without the nudge
    // given so far: nudges never add up as the page around it moves.
    const was = [parseFloat(c.style.left) || 0, parseFloat(c.style.top) || 0];
    const off = (v) => (Math.round(v * k) - v * k) / k;
    const dx = off(r.left + window.scrollX - was[0]), dy = off(r.top + window.scrollY - was[1]);
    if (Math.abs((dx - was[0]) * k) < 0.02 && Math.abs((dy - was[1]) * k) < 0.02) return;
    c.style.position = 'relative';
    c.style.left = `${dx}px`;
    c.style.top = `${dy}px`;
  }

  ended() {
    this.stopped = true;
    this.inside = false;
    this.touch = null;
    delete this.canvas.dataset.screen;
    if (this.frameRequest) cancelAnimationFrame(this.frameRequest);
    if (this.wakeTimer) clearTimeout(this.wakeTimer);
    this.frameRequest = 0;
    this.wakeTimer = 0;
    this.page.ended();
  }
}
