// The page's runs, beside the canvas: every run of the game is kept in the module as a run
// file of the desktop's kind (a scenario that plays it from a fresh game), and from here
// the player saves the last one, watches or races a run file, keeps the best run in the
// browser's storage, and shares a run as a link: `#run=` and the run file, compressed
// with raw deflate (RFC 1951), in base64url without padding. A page opened with such a
// link plays that run, then hands the game over to the player's mouse.
'use strict';

class SororiRuns {
  static BEST_KEY = 'sorori-maze.best';
  // A run file larger than this is no run of this game (an hour of moves is a few MB).
  static MAX_RUN_BYTES = 16 << 20;
  static TEXT_LAST_RUN = 0;
  static TEXT_BEST = 1;
  static TEXT_ERROR = 2;
  static TEXT_BEST_SET_AT = 3;
  static TEXT_LAST_RUN_END = 4;
  // The screens a run can end on, as the player knows them.
  static ENDS = {'ゲームクリア': 'クリア', 'ゲームオーバー': 'ゲームオーバー'};

  // `module` is the game, `start` (re)starts its program on the canvas, `root` is where
  // the controls go; `client` holds the canvas the drawn pointers go over.
  constructor(module, start, root, client) {
    this.module = module;
    this.start = start;
    this.root = root;
    this.client = client;
    this.canvas = client.querySelector('canvas');
    this.watching = false;
    this.racing = null;  // what is raced, while a ghost runs
    this.looping = false;
    this.bestControls = [];  // others' controls in the best's row: each told whether there is a best
    module.sororiRuns = this;
    this.build();
    this.restoreBest();
    this.update();
    window.addEventListener('hashchange', () => this.openLink());
  }

  // --------------------------------------------------------------- the controls

  build() {
    const el = (tag, props = {}, ...children) => {
      const e = document.createElement(tag);
      Object.assign(e, props);
      for (const c of children) e.append(c);
      return e;
    };
    const button = (id, label, action) => {
      const b = el('button', {id, type: 'button', textContent: label});
      b.addEventListener('click', action);
      return b;
    };
    this.file = el('input', {id: 'runs-file', type: 'file', accept: '.scn,text/plain', hidden: true});
    this.file.addEventListener('change', () => this.fileChosen());
    this.lastInfo = el('span', {id: 'runs-last', className: 'runs-value'});
    this.bestInfo = el('span', {id: 'runs-best', className: 'runs-value'});
    this.saveLast = button('runs-save-last', 'ファイルに保存', () => this.saveLastRun());
    this.shareLast = button('runs-share', '共有リンクを作る', () => this.share());
    this.watchBest = button('runs-watch-best', '見る', () => this.watch(this.text(SororiRuns.TEXT_BEST), 'ベストのラン'));
    this.raceBest = button('runs-race-best', '競走する', () => this.race(this.text(SororiRuns.TEXT_BEST), 'ベストのラン'));
    this.saveBest = button('runs-save-best', 'ファイルに保存', () => this.saveBestRun());
    this.stopRace = button('runs-stop-race', 'ゴーストを消す', () => this.endRace());
    this.link = el('input', {id: 'runs-link', type: 'text', readOnly: true, placeholder: 'ここに共有リンクが出ます'});
    this.copy = button('runs-copy', 'コピー', () => this.copyLink());
    this.message = el('p', {id: 'runs-message', className: 'runs-message', role: 'status'});
    const row = (label, ...items) => el('div', {className: 'runs-row'}, el('span', {className: 'runs-label', textContent: label}), ...items);
    this.root.append(
      el('summary', {textContent: 'ランの記録（保存・再生・競走・共有リンク）'}),
      row('最後のラン', this.lastInfo, this.saveLast, this.shareLast),
      this.bestRow = row('ベスト', this.bestInfo, this.watchBest, this.raceBest, this.saveBest),
      row('ランのファイル', button('runs-watch-file', 'ファイルを見る…', () => this.choose('watch')),
          button('runs-race-file', 'ファイルと競走…', () => this.choose('race')), this.stopRace),
      row('共有リンク', this.link, this.copy),
      this.message, this.file);
    this.root.hidden = false;
    // The drawn pointers: a watched run's, and the raced run's ghost (translucent).
    const arrow = (id, ghost) => {
      const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
      svg.id = id;
      svg.setAttribute('class', ghost ? 'runs-pointer runs-ghost' : 'runs-pointer');
      svg.setAttribute('width', '14');
      svg.setAttribute('height', '20');
      svg.innerHTML = '<path d="M0.5 0.5 L0.5 16.5 L4.5 12.5 L7.5 18.5 L10 17.5 L7 11.5 L12.5 11.5 Z" fill="#fff" stroke="#000"/>';
      svg.style.display = 'none';
      this.client.append(svg);
      return svg;
    };
    this.pointer = arrow('runs-pointer', false);
    this.ghost = arrow('runs-ghost', true);
  }

  // Says `text` below the controls; `bad` for what went wrong. The controls fold into one
  // line below the window until the player opens them or something goes wrong.
  tell(text, bad = false) {
    // What went wrong is seen: the controls open, and the page fits the game around them.
    if (bad) this.root.open = true;
    this.message.textContent = text;
    this.message.classList.toggle('runs-bad', bad);
    this.message.dataset.kind = bad ? 'bad' : 'note';
  }

  update() {
    const m = this.module;
    const count = m._sorori_run_count();
    this.lastInfo.dataset.count = String(count);
    if (count > 0) {
      const end = this.text(SororiRuns.TEXT_LAST_RUN_END);
      const seconds = m._sorori_last_run_seconds();
      this.lastInfo.textContent = seconds >= 0 ? `クリア ${seconds} 秒` : (SororiRuns.ENDS[end] || end);
      this.lastInfo.dataset.end = end;
      this.lastInfo.dataset.seconds = String(seconds);
    } else {
      this.lastInfo.textContent = 'まだありません';
    }
    this.saveLast.disabled = this.shareLast.disabled = count === 0;
    const best = m._sorori_best_seconds();
    if (best >= 0) {
      const at = new Date(this.text(SororiRuns.TEXT_BEST_SET_AT));
      const when = isNaN(at) ? '' : `（${at.getFullYear()}/${at.getMonth() + 1}/${at.getDate()}）`;
      this.bestInfo.textContent = `${best} 秒${when}`;
      this.bestInfo.dataset.seconds = String(best);
    } else {
      this.bestInfo.textContent = 'まだありません';
      delete this.bestInfo.dataset.seconds;
    }
    this.watchBest.disabled = this.raceBest.disabled = this.saveBest.disabled = best < 0;
    for (const enable of this.bestControls) enable(best >= 0);
    this.stopRace.hidden = !this.racing;
    this.copy.disabled = !this.link.value;
  }

  // Puts `control` in the best's row; `enable(hasBest)` follows the best as it comes.
  addBestControl(control, enable) {
    this.bestRow.append(control);
    this.bestControls.push(enable);
    this.update();
  }

  // --------------------------------------------------------------- text in and out of the module

  text(which) {
    const m = this.module;
    const at = m._sorori_text(which);
    return new TextDecoder().decode(m.HEAPU8.subarray(at, at + m._sorori_text_size()));
  }

  hand(text) {
    const bytes = new TextEncoder().encode(text);
    // The room is made first: making it may grow the module's memory, and so its view.
    const at = this.module._sorori_text_in(bytes.length);
    this.module.HEAPU8.set(bytes, at);
  }

  // --------------------------------------------------------------- called by the module

  runEnded() {
    queueMicrotask(() => this.update());
  }

  bestChanged() {
    queueMicrotask(() => {
      const seconds = this.module._sorori_best_seconds();
      try {
        localStorage.setItem(SororiRuns.BEST_KEY, this.text(SororiRuns.TEXT_BEST));
        this.tell(`ベスト更新！ ${seconds} 秒。このブラウザに記録しました。`);
      } catch (e) {
        this.tell(`ベスト更新！ ${seconds} 秒。ただ、ブラウザに記録できませんでした（${e.name}）。`, true);
      }
      this.update();
    });
  }

  // --------------------------------------------------------------- the best, kept in the browser

  restoreBest() {
    let kept = null;
    try {
      kept = localStorage.getItem(SororiRuns.BEST_KEY);
    } catch (e) {
      this.tell('このブラウザではベストを記録できません。', true);
      return;
    }
    if (kept === null) return;
    this.hand(kept);
    if (this.module._sorori_restore_best()) return;
    // Never lost in silence: put aside under a name of its own.
    const why = this.text(SororiRuns.TEXT_ERROR);
    try {
      localStorage.setItem(`${SororiRuns.BEST_KEY}.unusable-${Date.now()}`, kept);
      localStorage.removeItem(SororiRuns.BEST_KEY);
    } catch (e) {
      // It stays where it is; a new best replaces it.
    }
    this.tell(`記録されていたベストは使えません（${why}）。別に取っておきました。`, true);
  }

  // --------------------------------------------------------------- watching and racing

  // Plays the run file `text` from a fresh game, then hands over to the player's mouse.
  watch(text, what) {
    this.hand(text);
    if (!this.module._sorori_watch_next()) {
      this.tell(`${what}を再生できません: ${this.text(SororiRuns.TEXT_ERROR)}`, true);
      return false;
    }
    this.racing = null;
    this.watching = true;
    this.start();
    this.tell(`${what}を再生しています。終わったら、そこからマウスで遊べます。`);
    this.update();
    this.loop();
    return true;
  }

  // A fresh game with the run file `text` as a ghost to race.
  race(text, what) {
    this.hand(text);
    if (!this.module._sorori_race_next()) {
      this.tell(`${what}とは競走できません: ${this.text(SororiRuns.TEXT_ERROR)}`, true);
      return false;
    }
    this.watching = false;
    this.racing = what;
    this.start();
    this.tell(`${what}と競走します。Ｓマークを通ると、ゴーストも走り出します。`);
    this.update();
    this.loop();
    return true;
  }

  endRace() {
    this.module._sorori_stop_race();
    this.racing = null;
    this.ghost.style.display = 'none';
    this.tell('ゴーストを消しました。');
    this.update();
  }

  // Puts the drawn pointers where the module says, every display frame while a run is
  // watched or raced.
  loop() {
    if (this.looping) return;
    this.looping = true;
    const step = () => {
      const m = this.module;
      if (this.watching && !m._sorori_playing()) {
        this.watching = false;
        this.tell('再生が終わりました。ここからはあなたのマウスで遊べます。');
      }
      this.place(this.pointer, this.watching ? m._sorori_replay_cursor() : -1);
      this.place(this.ghost, this.racing ? m._sorori_ghost(performance.now()) : -1);
      if (this.watching || this.racing) {
        requestAnimationFrame(step);
      } else {
        this.looping = false;
      }
    };
    requestAnimationFrame(step);
  }

  // `at` is x * 100000 + y twips of the client area, or -1 for no pointer.
  place(svg, at) {
    if (at < 0 || this.canvas.hidden) {
      svg.style.display = 'none';
      return;
    }
    const x = Math.floor(at / 100000), y = at % 100000;
    const c = this.canvas.getBoundingClientRect(), o = this.client.getBoundingClientRect();
    // Every screen's client area is 9855 x 7155 twips.
    svg.style.left = `${c.left - o.left + (x / 9855) * c.width}px`;
    svg.style.top = `${c.top - o.top + (y / 7155) * c.height}px`;
    svg.style.display = '';
  }

  // --------------------------------------------------------------- files

  choose(what) {
    this.choosing = what;
    this.file.value = '';
    this.file.click();
  }

  async fileChosen() {
    const f = this.file.files[0];
    if (!f) return;
    const what = `「${f.name}」`;
    if (f.size > SororiRuns.MAX_RUN_BYTES) {
      this.tell(`${what}は大きすぎて、ランのファイルではありません。`, true);
      return;
    }
    let text;
    try {
      text = new TextDecoder('utf-8', {fatal: true}).decode(await f.arrayBuffer());
    } catch (e) {
      this.tell(`${what}を読めません（${e.name}）。`, true);
      return;
    }
    if (this.choosing === 'race') this.race(text, what);
    else this.watch(text, what);
  }

  download(text, name) {
    const url = URL.createObjectURL(new Blob([text], {type: 'text/plain;charset=utf-8'}));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  static stamp(date = new Date()) {
    const p = (n) => String(n).padStart(2, '0');
    return `${date.getFullYear()}${p(date.getMonth() + 1)}${p(date.getDate())}-${p(date.getHours())}${p(date.getMinutes())}${p(date.getSeconds())}`;
  }

  saveLastRun() {
    this.download(this.text(SororiRuns.TEXT_LAST_RUN), `sorori-run-${SororiRuns.stamp()}.scn`);
    this.tell('最後のランをファイルに保存しました。sorori-maze --replay でも見られます。');
  }

  saveBestRun() {
    this.download(this.text(SororiRuns.TEXT_BEST), `sorori-best-${this.module._sorori_best_seconds()}s.scn`);
    this.tell('ベストのランをファイルに保存しました。');
  }

  // --------------------------------------------------------------- links

  static base64url(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  static async deflate(text) {
    const stream = new Blob([new TextEncoder().encode(text)]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // The run file of a link's payload; throws an Error whose message tells the player why not.
  static async inflate(payload) {
    if (!/^[A-Za-z0-9_-]+$/.test(payload) || payload.length % 4 === 1) throw new Error('リンクの文字が正しくありません');
    const b64 = payload.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - (payload.length % 4)) % 4);
    const packed = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const reader = new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const parts = [];
    let size = 0;
    try {
      for (;;) {
        const {done, value} = await reader.read();
        if (done) break;
        size += value.length;
        if (size > SororiRuns.MAX_RUN_BYTES) {
          reader.cancel();
          throw new Error('リンクのランが大きすぎます');
        }
        parts.push(value);
      }
    } catch (e) {
      if (e.message === 'リンクのランが大きすぎます') throw e;
      throw new Error('リンクが途中で切れているか、壊れています');
    }
    const all = new Uint8Array(size);
    let at = 0;
    for (const p of parts) {
      all.set(p, at);
      at += p.length;
    }
    try {
      return new TextDecoder('utf-8', {fatal: true}).decode(all);
    } catch (e) {
      throw new Error('リンクの中身がランのファイルではありません');
    }
  }

  async share() {
    const payload = SororiRuns.base64url(await SororiRuns.deflate(this.text(SororiRuns.TEXT_LAST_RUN)));
    const url = new URL(location.href);
    url.hash = `run=${payload}`;
    this.link.value = url.href;
    this.link.dataset.payload = payload;
    this.update();
    this.tell(`最後のランの共有リンクができました（${url.href.length} 文字）。開くと、このランが再生されます。`);
  }

  async copyLink() {
    this.link.select();
    try {
      await navigator.clipboard.writeText(this.link.value);
      this.tell('共有リンクをコピーしました。');
    } catch (e) {
      this.tell('コピーできませんでした。リンクを選んでコピーしてください。', true);
    }
  }

  // The page's address carries a run to play (a share link).
  static linked() {
    return location.hash.startsWith('#run=');
  }

  // Plays the run of the page's `#run=` link, if it has one; true when it plays.
  async openLink() {
    const hash = location.hash;
    if (!SororiRuns.linked()) return false;
    let text;
    try {
      text = await SororiRuns.inflate(hash.slice('#run='.length));
    } catch (e) {
      this.tell(`共有リンクのランを再生できません: ${e.message}。`, true);
      return false;
    }
    return this.watch(text, '共有リンクのラン');
  }

  // The page's first start: the run of a `#run=` link, or the game as usual.
  async begin() {
    if (!(await this.openLink())) this.start();
  }
}
