// The page around the game's canvas: the title bar wears the caption and the icon of the
// screen on view; the game is scaled to fit the window, whole and centred; a line for
// screen readers tells the screen on view; when the program ends, the page says so and
// offers a new start (a page cannot close itself; closing the tab closes the window); a
// game that cannot be loaded is told on the page.
'use strict';

(async () => {
  const main = document.querySelector('main');
  const canvas = document.getElementById('client');
  const caption = document.getElementById('caption');
  const icon = document.getElementById('icon');
  const favicon = document.getElementById('favicon');
  const status = document.getElementById('status');
  const ended = document.getElementById('ended');
  const again = document.getElementById('again');
  const failed = document.getElementById('failed');
  const howto = document.querySelector('.howto');
  const frame = document.querySelector('.window');
  const runs = document.getElementById('runs');
  const board = document.getElementById('board');
  const family = 'Sorori Gothic';
  // The client area's design size, and the scales the page fits it at: whole steps of
  // 1/40, so that a small change of the window changes nothing.
  const DESIGN = [657, 477];
  const STEPS = 40;
  const SCALES = [0.1, 4];

  let host = null;
  let pendingFit = false;

  const fail = (why) => {
    document.body.dataset.state = 'failed';
    failed.querySelector('.why').textContent = why;
    failed.hidden = false;
    fit();
  };

  // Lays the page out for the window: the largest scale at which the window, its title
  // bar and the line below fit with a margin, centred. Not while the cursor is on the
  // canvas: the game under it stays where it is until the cursor leaves.
  const fit = (force) => {
    if (host && host.inside && !force) {
      pendingFit = true;
      return;
    }
    pendingFit = false;
    const vw = document.documentElement.clientWidth, vh = document.documentElement.clientHeight;
    const margin = Math.max(2, Math.min(24, Math.floor(Math.min(vw, vh) / 40)));
    // The line below is as wide as the window allows, wrapping only when it must.
    howto.style.maxWidth = `${Math.max(0, vw - 2 * margin)}px`;
    runs.style.maxWidth = board.style.maxWidth = howto.style.maxWidth;
    const apply = (s) => {
      if (host && host.module && !host.stopped) {
        host.setScale(s);
      } else {
        if (host) host.scale = s;
        canvas.style.width = `${DESIGN[0] * s}px`;
        canvas.style.height = `${DESIGN[1] * s}px`;
      }
    };
    const wanted = () => {
      const m = main.getBoundingClientRect(), c = canvas.getBoundingClientRect();
      const w = frame.getBoundingClientRect();
      const s = Math.min((vw - 2 * margin - (w.width - c.width)) / DESIGN[0],
                         (vh - 2 * margin - (m.height - c.height)) / DESIGN[1]);
      return Math.min(SCALES[1], Math.max(SCALES[0], Math.floor(s * STEPS + 1e-9) / STEPS));
    };
    // The line below the window wraps as the window narrows: settle the scale by trying.
    let s = host ? host.scale : 1;
    let best = 0;
    const tried = new Set();
    for (let i = 0; i < 6 && !tried.has(s); ++i) {
      tried.add(s);
      apply(s);
      const w = wanted();
      if (w >= s) best = Math.max(best, s);
      if (w === s) break;
      s = w;
    }
    if (!best) best = s;
    apply(best);
    const k = window.devicePixelRatio || 1;
    const m = main.getBoundingClientRect();
    const place = (free) => Math.max(0, Math.round((free / 2) * k) / k);
    main.style.left = `${place(vw - m.width)}px`;
    main.style.top = `${place(vh - m.height)}px`;
    document.body.dataset.scale = String(best);
    if (host) host.alignToDevicePixels();
  };

  const page = {
    caption(text) {
      caption.textContent = text;
      document.title = text;
    },
    icon(url) {
      icon.src = url;
      favicon.href = url;
    },
    status(text) {
      status.textContent = text;
    },
    ended() {
      canvas.hidden = true;
      ended.hidden = false;
      status.textContent = '';
      document.body.dataset.state = 'ended';
      again.focus();
    },
    pointerOut() {
      if (pendingFit) fit();
    },
    ratioChanged() {
      fit(true);
    },
  };

  window.addEventListener('resize', () => fit());
  // The run controls below the window open and close and change their height: fit again.
  const resized = new ResizeObserver(() => fit());
  resized.observe(runs);
  resized.observe(board);
  try {
    host = new SororiCanvasHost(canvas, page, family, SORORI_FONT_METRICS);
    // A page that carries the whole game (one file) hands the module over itself.
    const files = window.SORORI_FILES;
    const options = {sororiHost: host};
    if (files) {
      options.wasmBinary = Uint8Array.from(atob(files.module), (ch) => ch.charCodeAt(0));
      host.files = files.pictures;
    }
    // Every text of the game is drawn in the shipped face: the face and the module are
    // fetched side by side, both asked for before the page lays itself out, and the first
    // frame waits for both.
    const loading = Promise.all([
      document.fonts.load(`16px "${family}"`, 'ソロリメイズ'),
      createSororiModule(options),
    ]);
    fit();
    const [, module] = await loading;
    const start = () => {
      ended.hidden = true;
      canvas.hidden = false;
      document.body.dataset.state = 'running';
      host.run(module);
      fit(true);
    };
    again.addEventListener('click', start);
    // The run controls below the window (runs.js): the first start plays a #run= link.
    // Without one the game starts first, and the controls are built after its first
    // screen is drawn.
    const linked = SororiRuns.linked();
    if (!linked) start();
    const controls = new SororiRuns(module, start, runs, canvas.parentElement);
    // The board view (board.js), where the page is served by a board.
    SororiBoard.open(controls, board);
    if (linked) await controls.begin();
  } catch (err) {
    const why = String((err && err.message) || err);
    // A browser fetches nothing beside a page opened from disk; the one-file game needs nothing.
    fail(location.protocol === 'file:' ? `${why}（ディスクから開くなら sorori-maze.html を）` : why);
  }
})();
