// The web host's page side: draws on one canvas what the module's WebHost asks for, and
// hands the canvas's pointer input and the page's display frames to the module, always
// with the page's monotonic clock (performance.now(), milliseconds).
//
// The module (built with runtime/web/js_canvas.cpp) exports:
//   _sorori_start(now, ratio)        start the program
//   _sorori_frame(now)               a display frame: catch up, draw the damage
//   _sorori_advance(now)             a timer's wake-up: catch up only
//   _sorori_pointer(kind, now, x, y) pointer input in design pixels of the canvas (CSS
//                                    pixels over the page's scale); `kind` one of
//                                    SororiInterface.PointerInput
//   _sorori_next_wake()              real time of the next timer deadline, or -1
//   _sorori_damaged()                1 while something waits to be drawn
//   _sorori_set_ratio(ratio)         another ratio of device pixels to design pixels
//   _sorori_repaint()                draw everything again (a picture arrived)
//   _sorori_hide(now), _sorori_show(now)  the page is hidden, on view again
// and calls back the methods of this object as `Module.sororiHost`. The names both sides
// share (SororiInterface) are written by the build from the module's C++ (interface.js).
'use strict';

class SororiCanvasHost {
  // A deadline this close (a display frame and a little) is caught up by the display
  // frames rather than by a timer.
  static FRAME_HORIZON_MS = 20;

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
    this.resetState();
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
    // The page's scale of the game: design pixels to CSS pixels. The module draws at
    // `ratio * scale` device pixels per design pixel, so the pixel rule is that of the
    // effective ratio.
    this.scale = 1;
    // Pictures by file name, for a page that carries them itself ({'assets/x.png': url}).
    this.files = null;
    this.inside = false;  // the runtime's cursor is on the canvas
    this.touch = null;    // the finger that is the cursor: {id, x, y, t, strayed}
    // A finger as a trackpad while a run is on (runtime/web/touch_pad.js), if the page
    // gives one: it takes the touch pointer's events first.
    this.touchPad = null;
    this.lastPoint = null;  // the design point last handed to the game
    this.hidden = false;
    // The page may have moved the canvas off the device pixel grid since it was last
    // aligned: the next display frame aligns it first.
    this.layoutMoved = true;
  }

  effectiveRatio() {
    return this.ratio * this.scale;
  }

  // The page scales the game by `scale`; the canvas is sized again and drawn anew.
  setScale(scale) {
    if (scale === this.scale) return;
    this.scale = scale;
    this.layoutMoved = true;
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
    // The first screen is drawn at once, not a display frame later.
    if (!this.hidden) this.frame();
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
      this.lastPoint = [x, y];
      // An input runs at the time it happened, never before what the clock has seen.
      this.module._sorori_pointer(kind, Math.min(e.timeStamp, performance.now()), x, y);
      if (kind === SororiInterface.PointerInput.Leave) {
        if (this.inside) {
          this.inside = false;
          if (this.page.pointerOut) this.page.pointerOut();
        }
      } else {
        this.inside = true;
      }
    };
    const leave = (e) => {
      if (this.inside) send(SororiInterface.PointerInput.Leave, e);
    };
    const onCanvas = (e) => {
      const r = c.getBoundingClientRect();
      return e.clientX >= r.left && e.clientX < r.right && e.clientY >= r.top && e.clientY < r.bottom;
    };
    const isTouch = (e) => e.pointerType === 'touch';
    // The touch pad's, while it steers the cursor.
    const padTakes = (kind, e) => {
      if (!this.touchPad || !running() || !this.touchPad.take(kind, e, send)) return false;
      this.schedule();
      return true;
    };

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
      if (padTakes('move', e)) return;
      if (isTouch(e)) {
        const t = this.touch;
        if (!t || t.id !== e.pointerId) return;
        t.lastX = e.clientX;
        t.lastY = e.clientY;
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
      for (const one of all.length ? all : [e]) send(SororiInterface.PointerInput.Move, one);
      this.schedule();
    });
    c.addEventListener('pointerdown', (e) => {
      if (padTakes('down', e)) return;
      if (isTouch(e)) {
        // A finger laid on the canvas is the cursor arriving there; a second finger is none.
        if (!e.isPrimary) return;
        this.touch = {id: e.pointerId, x: e.clientX, y: e.clientY, t: e.timeStamp, at: at(e), strayed: false};
        send(SororiInterface.PointerInput.Move, e);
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
      send(SororiInterface.PointerInput.Down, e);
      this.schedule();
    });
    c.addEventListener('pointerup', (e) => {
      if (padTakes('up', e)) return;
      if (isTouch(e)) {
        const t = this.touch;
        if (!t || t.id !== e.pointerId) return;
        this.touch = null;
        // A tap is a click where the finger was laid; any lift is the cursor leaving.
        if (!t.strayed && e.timeStamp - t.t <= SororiCanvasHost.TAP_MS) {
          send(SororiInterface.PointerInput.Down, e, t.at);
          send(SororiInterface.PointerInput.Up, e, t.at);
        }
        leave(e);
        this.schedule();
        return;
      }
      if (e.button !== 0) return;
      send(SororiInterface.PointerInput.Up, e);
      this.schedule();
    });
    c.addEventListener('pointercancel', (e) => {
      if (padTakes('cancel', e)) return;
      // The browser took the finger (or the pen) for itself: no click, the cursor is gone.
      if (this.touch && this.touch.id === e.pointerId) this.touch = null;
      leave(e);
      this.schedule();
    });
    c.addEventListener('pointerleave', (e) => {
      if (isTouch(e)) return;  // the lift has told it
      send(SororiInterface.PointerInput.Leave, e);
      this.schedule();
    });
    c.addEventListener('contextmenu', (e) => e.preventDefault());
    document.addEventListener('visibilitychange', () => this.visibility());
    this.watchRatio();
    this.watchLayout();
  }

  // The canvas stands where the sizes of the boxes around it put it (the page places its
  // outermost box itself and aligns the canvas after): whenever one of them changes size,
  // the canvas is aligned again once the page has been laid out, before it is painted.
  // Display frames then need no layout query of their own.
  watchLayout() {
    const boxes = [];
    for (let e = this.canvas; e && e !== document.documentElement; e = e.parentElement) boxes.push(e);
    const observer = new ResizeObserver(() => this.alignToDevicePixels());
    for (const e of boxes) observer.observe(e);
  }

  // While the page is hidden the game holds its time; shown again, it goes on from there.
  visibility() {
    if (!this.module || this.stopped) return;
    if (document.hidden && !this.hidden) {
      this.hidden = true;
      this.module._sorori_hide(performance.now());
      if (this.frameRequest) cancelAnimationFrame(this.frameRequest);
      this.frameRequest = 0;
      this.cancelWake();
    } else if (!document.hidden && this.hidden) {
      this.hidden = false;
      this.layoutMoved = true;
      this.module._sorori_show(performance.now());
      this.schedule();
    }
  }

  // A zoom or a move to another screen changes the device pixel ratio.
  watchRatio() {
    const query = matchMedia(`(resolution: ${this.ratio}dppx)`);
    query.addEventListener('change', () => {
      this.ratio = window.devicePixelRatio || 1;
      this.layoutMoved = true;
      if (this.module && !this.stopped) {
        this.module._sorori_set_ratio(this.effectiveRatio());
        this.schedule();
      }
      if (this.page.ratioChanged) this.page.ratioChanged();
      this.watchRatio();
    }, {once: true});
  }

  // Draws at the next display frame while something waits to be drawn. While a tick that
  // may change the drawing falls due within a few frames, the display frames themselves
  // catch the runtime up, one frame after the other; otherwise a timer wakes the page at
  // the time the module asks for (a tick that changes nothing costs no frame, and ticks
  // known to change nothing wait for a later wake).
  schedule() {
    if (this.stopped || !this.module || this.hidden) return;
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
    if (this.stopped || this.hidden) return;
    this.module._sorori_advance(performance.now());
    this.schedule();
  }

  frame() {
    this.frameRequest = 0;
    if (this.stopped || this.hidden) return;
    if (this.layoutMoved) this.alignToDevicePixels();
    this.module._sorori_frame(performance.now());
    if (!this.drawn) {
      this.drawn = true;
      performance.mark('sorori-first-frame');
    }
    this.schedule();
  }

  // --------------------------------------------------------------- called by the module

  // The context's fill style and font as last set ({colour, font}; null where unknown): a
  // frame fills many rectangles in few colours, and setting a style parses it anew. A clip
  // saves the context's state and the end of the clip restores it, so the same is kept
  // here.
  resetState() {
    this.state = {colour: null, font: null};
    this.saved = [];
  }

  clip(x, y, w, h) {
    this.saved.push({...this.state});
    this.ctx.save();
    this.ctx.beginPath();
    this.ctx.rect(x, y, w, h);
    this.ctx.clip();
  }

  unclip() {
    this.ctx.restore();
    this.state = this.saved.pop() || {colour: null, font: null};
  }

  fillColour(colour) {
    if (this.state.colour === colour) return;
    this.ctx.fillStyle = SororiCanvasHost.css(colour);
    this.state.colour = colour;
  }

  // The fill style of a colour (&H00BBGGRR&), built once for each colour the game draws
  // in: a screen has few colours and fills many rectangles every frame.
  static css(colour) {
    let style = SororiCanvasHost.styles.get(colour);
    if (style === undefined) {
      const r = colour & 0xff, g = (colour >> 8) & 0xff, b = (colour >> 16) & 0xff;
      style = `rgb(${r},${g},${b})`;
      SororiCanvasHost.styles.set(colour, style);
    }
    return style;
  }
  static styles = new Map();

  fill(x, y, w, h, colour) {
    this.fillColour(colour);
    this.ctx.fillRect(x, y, w, h);
  }

  font(size, weight) {
    return `${weight >= 600 ? 'bold ' : ''}${size}px "${this.fontFamily}"`;
  }

  // The widths of the lines of `text` ('\n' between them) in the face at `size` and
  // `weight`. A text measured is remembered until it is drawn, which comes right after
  // (the face may still arrive and change every width).
  lineWidths(text, size, weight) {
    const font = this.font(size, weight);
    const last = this.measured;
    if (last && last.text === text && last.font === font) return last.widths;
    if (this.state.font !== font) {
      this.ctx.font = font;
      this.state.font = font;
    }
    const widths = text.split('\n').map((l) => this.ctx.measureText(l).width);
    this.measured = {text, font, widths};
    return widths;
  }

  // The width of the widest line of `text`.
  measure(text, size, weight) {
    return Math.max(...this.lineWidths(text, size, weight));
  }

  // Lines of text in a box, as the desktop window lays them out: one line below the
  // other, each as high as the face's ascent and descent; from the top of the box or
  // centred in it; each line aligned on its own; baselines on whole pixels; the glyphs
  // narrowed to `stretch` percent of their width, their height and place kept.
  text(x, y, w, h, text, size, weight, colour, align, middle, stretchPercent) {
    const ctx = this.ctx;
    const widths = this.lineWidths(text, size, weight);
    this.measured = null;
    this.fillColour(colour);
    ctx.textBaseline = 'alphabetic';
    ctx.textAlign = 'left';
    const lines = text.split('\n');
    const stretch = stretchPercent / 100;
    const m = this.fontMetrics;
    const ascent = (m.ascent * size) / m.unitsPerEm;
    const lineHeight = ((m.ascent + m.descent) * size) / m.unitsPerEm;
    const top = middle ? y + (h - lines.length * lineHeight) / 2 : y;
    lines.forEach((line, i) => {
      const lw = widths[i] * stretch;
      let lx = x;
      if (align === SororiInterface.Alignment.Right) lx = x + w - lw;
      else if (align === SororiInterface.Alignment.Center) lx = x + (w - lw) / 2;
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

  // A closed outline of straight lines, filled in `fill` and lined in `line` (lineWidth
  // design pixels), smoothed, `opacity` over what is below: `points` are x, y pairs in
  // design pixels from (x, y), drawn within the box w x h from there; `scale` device
  // pixels to the design pixel.
  outline(x, y, w, h, scale, points, fill, line, lineWidth, opacity) {
    const ctx = this.ctx;
    ctx.save();
    ctx.setTransform(scale, 0, 0, scale, x * scale, y * scale);
    ctx.beginPath();
    ctx.rect(0, 0, w, h);
    ctx.clip();
    ctx.globalAlpha = opacity;
    ctx.beginPath();
    ctx.moveTo(points[0], points[1]);
    for (let i = 2; i < points.length; i += 2) ctx.lineTo(points[i], points[i + 1]);
    ctx.closePath();
    ctx.fillStyle = SororiCanvasHost.css(fill);
    ctx.fill();
    ctx.strokeStyle = SororiCanvasHost.css(line);
    ctx.lineWidth = lineWidth;
    ctx.stroke();
    ctx.restore();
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
      this.resetState();  // a canvas sized anew has a context in its first state
    }
    this.alignToDevicePixels();
  }

  // Moves the canvas by less than a device pixel onto the grid of device pixels, once the
  // page around it has been laid out anew.
  alignToDevicePixels() {
    this.layoutMoved = false;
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

  // A run of the game is on or over (the module says so).
  running(on) {
    if (this.touchPad) this.touchPad.running(on);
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
