// The baseline pages' drawing: see bench.html.
'use strict';

(() => {
  const TICK_MS = 16;
  const GROUND = 'rgb(192,255,192)';
  const canvas = document.getElementById('client');
  const ctx = canvas.getContext('2d', {alpha: false});
  const mode = location.hash.slice(1) || 'rest';

  // Blocks: {w, h, colour, at(tick) -> [x, y]}.
  let blocks = [];
  if (mode === 'block') {
    blocks = [{w: 40, h: 40, colour: 'rgb(255,0,0)',
               at: (t) => [300 + (t % 150 < 75 ? 2 * (t % 150) : 2 * (150 - t % 150)), 344]}];
  } else if (mode === 'crosses') {
    const paths = SORORI_CROSS_PATHS;
    blocks = paths.blocks.map((b) => ({w: b.w, h: b.h, colour: b.colour,
                                       at: (t) => [b.x[t % paths.ticks], b.y[t % paths.ticks]]}));
  }

  function block(x, y, w, h, colour) {
    ctx.fillStyle = colour;
    ctx.fillRect(x, y, w, h);
    const line = (c, lx, ly, lw, lh) => { ctx.fillStyle = c; ctx.fillRect(lx, ly, lw, lh); };
    line('#fff', x, y, w, 1);
    line('#fff', x, y, 1, h);
    line('#dfdfdf', x + 1, y + 1, w - 2, 1);
    line('#dfdfdf', x + 1, y + 1, 1, h - 2);
    line('#808080', x + 1, y + h - 2, w - 2, 1);
    line('#808080', x + w - 2, y + 1, 1, h - 2);
    line('#000', x, y + h - 1, w, 1);
    line('#000', x + w - 1, y, 1, h);
  }

  // The clock box: the seconds since the start, drawn anew once a second.
  const CLOCK = [560, 20, 72, 32];
  let seconds = 0;
  function clock() {
    const [x, y, w, h] = CLOCK;
    ctx.fillStyle = '#fff';
    ctx.fillRect(x, y, w, h);
    ctx.fillStyle = '#000';
    ctx.font = '24px sans-serif';
    ctx.textBaseline = 'middle';
    ctx.fillText(String(seconds), x + 8, y + h / 2);
  }

  const start = performance.now();
  let drawnTick = 0;
  let placed = blocks.map((b) => b.at(0));
  let clockDue = false;
  let frameRequest = 0;

  function frame() {
    frameRequest = 0;
    const tick = Math.floor((performance.now() - start) / TICK_MS);
    if (tick !== drawnTick && blocks.length) {
      const next = blocks.map((b) => b.at(tick));
      ctx.fillStyle = GROUND;
      blocks.forEach((b, i) => ctx.fillRect(placed[i][0], placed[i][1], b.w, b.h));
      blocks.forEach((b, i) => block(next[i][0], next[i][1], b.w, b.h, b.colour));
      placed = next;
      drawnTick = tick;
    }
    if (clockDue) {
      clockDue = false;
      clock();
    }
    if (blocks.length) frameRequest = requestAnimationFrame(frame);
  }

  function wakeClock() {
    seconds = Math.floor((performance.now() - start) / 1000);
    clockDue = true;
    if (!frameRequest) frameRequest = requestAnimationFrame(frame);
    setTimeout(wakeClock, Math.ceil(start + 1000 * (seconds + 1) - performance.now()));
  }

  ctx.fillStyle = GROUND;
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  blocks.forEach((b, i) => block(placed[i][0], placed[i][1], b.w, b.h, b.colour));
  clock();
  performance.mark('bench-first-frame');
  setTimeout(wakeClock, 1000);
  if (blocks.length) frameRequest = requestAnimationFrame(frame);
})();
