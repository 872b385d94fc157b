// The page around the game's canvas: the title bar wears the caption and the icon of the
// screen on view; the game is scaled to fit the window, whole and centred, and the run
// controls open over or beside it without changing its scale; a line for screen readers
// tells the screen on view (announcing a change of screen or a result, not every second of
// the clock); until the title is drawn the game's box says what is loading and how far;
// when the program ends, the page says so and offers a new start (a page cannot close
// itself; closing the tab closes the window); a game that cannot be loaded is told on the
// page.
'use strict';

(async () => {
  const main = document.querySelector('main');
  const canvas = document.getElementById('client');
  const caption = document.getElementById('caption');
  const icon = document.getElementById('icon');
  const favicon = document.getElementById('favicon');
  const status = document.getElementById('status');
  const announce = document.getElementById('announce');
  const news = document.getElementById('news');
  const howFar = document.querySelector('#loading .how-far');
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
  // What the live region last announced, without a clock's seconds: the clock counting
  // is read in the status line, not announced.
  let announced = null;
  const tellAloud = (text) => {
    announce.textContent = text;
  };

  const fail = (why) => {
    document.body.dataset.state = 'failed';
    failed.querySelector('.why').textContent = why;
    failed.hidden = false;
    fit();
  };

  // Lays the page out for the window: the largest scale at which the window, its title
  // bar and the line below fit with a margin, centred. Not while the cursor is on the
  // canvas: the game under it stays where it is until the cursor leaves.
  let laidOut = false;
  const fit = (force) => {
    laidOut = true;
    if (host && host.inside && !force) {
      pendingFit = true;
      return;
    }
    pendingFit = false;
    const vw = document.documentElement.clientWidth, vh = document.documentElement.clientHeight;
    const margin = Math.max(2, Math.min(24, Math.floor(Math.min(vw, vh) / 40)));
    // The line below is as wide as the window allows, wrapping only when it must.
    howto.style.maxWidth = `${Math.max(0, vw - 2 * margin)}px`;
    const apply = (s) => {
      if (host && host.module && !host.stopped) {
        host.setScale(s);
      } else {
        if (host) host.scale = s;
        canvas.style.width = `${DESIGN[0] * s}px`;
        canvas.style.height = `${DESIGN[1] * s}px`;
      }
      // The run controls' bar is as wide as the game's window, and below it so is the line
      // of their news.
      const width = `${frame.getBoundingClientRect().width}px`;
      runs.style.width = board.style.width = width;
      news.style.width = main.dataset.layout === 'beside' ? '' : width;
    };
    const wanted = () => {
      const m = main.getBoundingClientRect(), c = canvas.getBoundingClientRect();
      const w = frame.getBoundingClientRect();
      // Below, the lines under the window are as wide as the view allows; beside, they
      // take their width of it.
      const across = main.dataset.layout === 'beside' ? m.width - c.width : w.width - c.width;
      const s = Math.min((vw - 2 * margin - across) / DESIGN[0], (vh - 2 * margin - (m.height - c.height)) / DESIGN[1]);
      return Math.min(SCALES[1], Math.max(SCALES[0], Math.floor(s * STEPS + 1e-9) / STEPS));
    };
    // The lines below the window wrap as the window narrows: settle the scale by trying.
    const settle = (layout) => {
      main.dataset.layout = layout;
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
      return best || s;
    };
    // Beside only where that makes the game larger: it may only in a view wider than the
    // game (tried there alone, since each try lays the page out).
    const below = settle('below');
    const beside = vw * DESIGN[1] > vh * DESIGN[0] ? settle('beside') : 0;
    const best = beside > below ? beside : below;
    main.dataset.layout = beside > below ? 'beside' : 'below';
    apply(best);
    const k = window.devicePixelRatio || 1;
    const m = main.getBoundingClientRect();
    const place = (free) => Math.max(0, Math.round((free / 2) * k) / k);
    main.style.left = `${place(vw - m.width)}px`;
    main.style.top = `${place(vh - m.height)}px`;
    document.body.dataset.scale = String(best);
    placeRuns();
    if (host) host.alignToDevicePixels();
  };

  // The open run controls stand below their bar where the window has room for them, else
  // over the game above it, scrolling within themselves if even that is too little.
  const placeRuns = () => {
    for (const controls of [runs, board]) {
      const body = controls.querySelector('.runs-body');
      if (!body || !controls.open) continue;
      const vh = document.documentElement.clientHeight;
      body.style.maxHeight = '';
      const bar = controls.getBoundingClientRect();
      const tall = body.getBoundingClientRect().height;
      const up = bar.bottom + tall > vh && bar.top >= vh - bar.bottom;
      controls.classList.toggle('runs-up', up);
      body.style.maxHeight = `${Math.max(0, up ? bar.top : vh - bar.bottom)}px`;
    }
  };

  // The site kept for offline play by its service worker (a page from a server; the one
  // file needs none). A new build's worker waits until the game stands on its title, then
  // takes over, and the page loads the new build there: never in the middle of a run.
  const keepOffline = () => {
    if (!('serviceWorker' in navigator) || window.SORORI_FILES || !/^https?:$/.test(location.protocol)) return;
    const onTitle = () => canvas.dataset.screen === 'タイトル' && document.body.dataset.state === 'running';
    let waiting = null;
    let handed = false;
    const handOver = () => {
      if (waiting && onTitle() && !handed) {
        handed = true;
        waiting.postMessage('take-over');
      }
    };
    const watch = (reg) => {
      const found = () => {
        if (reg.waiting && navigator.serviceWorker.controller) {
          waiting = reg.waiting;
          handOver();
        }
      };
      found();
      reg.addEventListener('updatefound', () => {
        const w = reg.installing;
        if (w) w.addEventListener('statechange', found);
      });
    };
    let hadController = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      // The first worker taking over the page changes nothing on it; a new build reloads.
      if (hadController && handed) location.reload();
      hadController = true;
    });
    new MutationObserver(handOver).observe(canvas, {attributes: true, attributeFilter: ['data-screen']});
    // Asked for once the title is drawn and the browser is idle: the worker's fetching of
    // the whole site never slows the first frame.
    const register = () => navigator.serviceWorker.register('sw.js').then(watch, () => {});
    const idle = window.requestIdleCallback || ((f) => setTimeout(f, 200));
    requestAnimationFrame(() => idle(register, {timeout: 2000}));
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
      const key = text.replace(/ \d+秒$/, '');
      if (key !== announced) {
        announced = key;
        tellAloud(text);
      }
    },
    // What the run controls tell that a player must read with them folded.
    news(text, bad) {
      news.textContent = text;
      news.title = text;
      news.classList.toggle('news-bad', !!bad);
      tellAloud(text);
    },
    ended() {
      canvas.hidden = true;
      ended.hidden = false;
      status.textContent = '';
      announced = null;
      tellAloud(ended.querySelector('p').textContent);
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

  // The title bar's button fills the screen with the page; Escape (the browser's) or the
  // button again leaves.
  const whole = document.getElementById('fullscreen');
  if (document.fullscreenEnabled) {
    whole.hidden = false;
    const label = () => {
      whole.textContent = document.fullscreenElement ? '元に戻す' : '全画面';
    };
    whole.addEventListener('click', () => {
      const asked = document.fullscreenElement ? document.exitFullscreen()
        : document.documentElement.requestFullscreen({navigationUI: 'hide'});
      asked.catch(() => {});  // refused: the page stays as it is
    });
    document.addEventListener('fullscreenchange', label);
    label();
  }
  // The run controls open and close and change their height: placed again (the game stays).
  runs.addEventListener('toggle', placeRuns);
  new ResizeObserver(placeRuns).observe(runs);
  // The board's bar (board.js) shows once a board answers: the page is fitted again.
  board.addEventListener('toggle', placeRuns);
  new ResizeObserver(() => fit()).observe(board);

  // How far the loading has come, in the game's box: bytes so far and of all (0: unknown).
  // The face's bytes are not seen as they come: it is told as coming, then as there.
  const progress = {module: ['ゲーム', 0, 0, false], font: ['文字', 0, 0, false]};
  const kb = (n) => (n / 1024).toFixed(0);
  const showProgress = () => {
    howFar.textContent = Object.values(progress).map(([what, got, all, done]) => {
      if (what === '文字') return done ? (all ? `${what} ${kb(all)} KB 済` : `${what} 済`) : `${what} 読み込み中`;
      return all ? `${what} ${kb(got)} / ${kb(all)} KB` : `${what} ${kb(got)} KB`;
    }).join('\n');
  };
  // The page's face, as its style sheet names it (the browser fetches it off the page's
  // thread, asked for from the page's head); told with its size once it is there.
  const loadFace = async () => {
    await document.fonts.load(`16px "${family}"`, 'ソロリメイズ');
    const entry = performance.getEntriesByType('resource').find((e) => e.name.endsWith('/sorori-gothic.woff'));
    const size = entry ? entry.encodedBodySize || entry.decodedBodySize : 0;
    progress.font[1] = progress.font[2] = size;
    progress.font[3] = true;
    showProgress();
  };
  showProgress();
  try {
    host = new SororiCanvasHost(canvas, page, family, SORORI_FONT_METRICS);
    host.touchPad = new SororiTouchPad(host, canvas.parentElement);
    // A page that carries the whole game (one file) hands the module over itself.
    const files = window.SORORI_FILES;
    const options = {sororiHost: host};
    let moduleFailed = null;
    const failedModule = new Promise((resolve, reject) => { moduleFailed = reject; });
    if (files) {
      options.wasmBinary = Uint8Array.from(atob(files.module), (ch) => ch.charCodeAt(0));
      host.files = files.pictures;
    } else {
      // The module the page's head asked for, compiled as it arrived, its bytes counted.
      const load = window.SORORI_MODULE_LOAD;
      load.told = () => {
        progress.module[1] = load.got;
        progress.module[2] = load.all;
        showProgress();
      };
      load.told();
      options.instantiateWasm = (imports, received) => {
        load.compiled
          .then((compiled) => WebAssembly.instantiate(compiled, imports).then((instance) => received(instance, compiled)))
          .catch(moduleFailed);
        return {};
      };
    }
    // Every text of the game is drawn in the shipped face: the face and the module are
    // fetched side by side, both asked for before the page lays itself out, and the first
    // frame waits for both.
    const face = loadFace();
    const loading = Promise.race([Promise.all([face, createSororiModule(options)]), failedModule]);
    // The page is first laid out once the face is there (laid out before, its Japanese
    // lines would cost a search for a fallback face), or before the first paint if that
    // comes first: never shown unfitted.
    const firstFit = () => {
      if (!laidOut) fit();
    };
    face.then(firstFit, () => {});
    requestAnimationFrame(firstFit);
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
    const controls = new SororiRuns(module, start, runs, canvas.parentElement, page.news);
    // The board view (board.js), where the page is served by a board.
    SororiBoard.open(controls, board);
    if (linked) await controls.begin();
    keepOffline();
  } catch (err) {
    const why = String((err && err.message) || err);
    // A browser fetches nothing beside a page opened from disk; the one-file game needs nothing.
    fail(location.protocol === 'file:' ? `${why}（ディスクから開くなら sorori-maze.html を）` : why);
  }
})();
