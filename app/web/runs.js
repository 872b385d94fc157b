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
  // The screens a run can end on, as the player knows them.
  static ENDS = {'ゲームクリア': 'クリア', 'ゲームオーバー': 'ゲームオーバー'};

  // `module` is the game, `start` (re)starts its program on the canvas, `root` is where
  // the controls go; `client` holds the canvas, on which the game draws the pointers of a
  // watched run and of a raced ghost; `news(text,
  // bad)`, if given, tells outside the controls what a player must read with them folded.
  constructor(module, start, root, client, news = null) {
    this.news = news;
    this.module = module;
    this.start = start;
    this.root = root;
    this.canvas = client.querySelector('canvas');
    this.watching = false;
    this.racing = null;  // what is raced, while a ghost runs
    this.racedSeconds = null;  // the raced run's clear time, where it is known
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
    this.shareLast = button('runs-share', '共有リンクを作る', () => this.share(SororiInterface.PageText.LastRun, '最後のラン'));
    this.watchBest = button('runs-watch-best', '見る', () => this.watch(this.text(SororiInterface.PageText.Best), 'ベストのラン'));
    this.raceBest = button('runs-race-best', '競走する', () => this.race(this.text(SororiInterface.PageText.Best), 'ベストのラン'));
    this.shareBest = button('runs-share-best', '共有リンクを作る', () => this.share(SororiInterface.PageText.Best, 'ベストのラン'));
    this.saveBest = button('runs-save-best', 'ファイルに保存', () => this.saveBestRun());
    this.stopRace = button('runs-stop-race', 'ゴーストを消す', () => this.endRace());
    this.link = el('input', {id: 'runs-link', type: 'text', readOnly: true, placeholder: 'ここに共有リンクが出ます'});
    this.copy = button('runs-copy', 'コピー', () => this.copyLink());
    this.message = el('p', {id: 'runs-message', className: 'runs-message', role: 'status'});
    const row = (label, ...items) => el('div', {className: 'runs-row'}, el('span', {className: 'runs-label', textContent: label}), ...items);
    // The bar is on the page from its first paint (it keeps its place in the layout); the
    // controls open from it over or beside the game, never moving it.
    if (!this.root.querySelector('summary')) this.root.append(el('summary', {textContent: 'ランの記録（保存・再生・競走・共有リンク）'}));
    this.root.append(el('div', {className: 'runs-body'},
      row('最後のラン', this.lastInfo, this.saveLast, this.shareLast),
      this.bestRow = row('ベスト', this.bestInfo, this.watchBest, this.raceBest, this.saveBest, this.shareBest),
      row('ランのファイル', button('runs-watch-file', 'ファイルを見る…', () => this.choose('watch')),
          button('runs-race-file', 'ファイルと競走…', () => this.choose('race')), this.stopRace),
      row('共有リンク', this.link, this.copy),
      this.message, this.file));
    this.root.hidden = false;
  }

  // Says `text` below the controls; `bad` for what went wrong. The controls fold into one
  // line below the window until the player opens them or something goes wrong.
  // With `news`, the player must read it even with the controls folded: it is told in the
  // line outside them too (and read out).
  tell(text, bad = false, news = false) {
    // What went wrong is seen: the controls open over the game.
    if (bad) this.root.open = true;
    this.message.textContent = text;
    this.message.classList.toggle('runs-bad', bad);
    this.message.dataset.kind = bad ? 'bad' : 'note';
    if (this.news && (news || bad)) this.news(text, bad);
  }

  // What the end of the last run brought (`part`: its race's result, a new best) is told
  // together, whichever the module says first: one does not push the other out of the line.
  tellEnd(part, text) {
    const count = this.module._sorori_run_count();
    if (!this.endNews || this.endNews.count !== count) this.endNews = {count};
    this.endNews[part] = text;
    this.tell([this.endNews.race, this.endNews.best].filter(Boolean).join(' '), false, true);
  }

  update() {
    const m = this.module;
    const count = m._sorori_run_count();
    this.lastInfo.dataset.count = String(count);
    if (count > 0) {
      const end = this.text(SororiInterface.PageText.LastRunEnd);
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
      const at = new Date(this.text(SororiInterface.PageText.BestSetAt));
      const when = isNaN(at) ? '' : `（${at.getFullYear()}/${at.getMonth() + 1}/${at.getDate()}）`;
      this.bestInfo.textContent = `${best} 秒${when}`;
      this.bestInfo.dataset.seconds = String(best);
    } else {
      this.bestInfo.textContent = 'まだありません';
      delete this.bestInfo.dataset.seconds;
    }
    this.watchBest.disabled = this.raceBest.disabled = this.saveBest.disabled = this.shareBest.disabled = best < 0;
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
    queueMicrotask(() => {
      this.update();
      // A race's end is told with both times: the player's and the raced run's.
      if (this.racing && !this.watching) {
        const mine = this.module._sorori_last_run_seconds();
        const end = this.text(SororiInterface.PageText.LastRunEnd);
        const yours = mine >= 0 ? `あなた ${mine} 秒` : `あなた ${SororiRuns.ENDS[end] || end}`;
        const theirs = this.racedSeconds === null ? `${this.racing}（タイム不明）` : `${this.racing} ${this.racedSeconds} 秒`;
        let verdict = '';
        if (mine >= 0 && this.racedSeconds !== null) {
          verdict = mine < this.racedSeconds ? '勝ち！' : (mine === this.racedSeconds ? '引き分け。' : '負け。');
        }
        this.tellEnd('race', `競走の結果: ${yours}、${theirs}。${verdict}`);
      }
    });
  }

  // The game draws the pointer of `look` (SororiInterface.PointerLook) with its tip at
  // (x, y) twips of the client area, or none (-1): the canvas carries it as its
  // `data-pointer-watched` (and so on), "x y".
  pointerDrawn(look, x, y) {
    const name = Object.keys(SororiInterface.PointerLook).find((k) => SororiInterface.PointerLook[k] === look);
    if (!name) return;
    const key = `pointer${name}`;
    if (x < 0) delete this.canvas.dataset[key];
    else this.canvas.dataset[key] = `${x} ${y}`;
  }

  bestChanged() {
    queueMicrotask(() => {
      const seconds = this.module._sorori_best_seconds();
      try {
        localStorage.setItem(SororiRuns.BEST_KEY, this.text(SororiInterface.PageText.Best));
        this.tellEnd('best', `ベスト更新！ ${seconds} 秒。このブラウザに記録しました。`);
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
    const why = this.text(SororiInterface.PageText.Error);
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
      this.tell(`${what}を再生できません: ${this.text(SororiInterface.PageText.Error)}`, true);
      return false;
    }
    this.racing = null;
    this.watching = true;
    this.start();
    this.tell(`${what}を再生しています。終わったら、そこからマウスで遊べます。`, false, true);
    this.update();
    this.loop();
    return true;
  }

  // A fresh game with the run file `text` as a ghost to race.
  race(text, what) {
    this.hand(text);
    if (!this.module._sorori_race_next()) {
      this.tell(`${what}とは競走できません: ${this.text(SororiInterface.PageText.Error)}`, true);
      return false;
    }
    this.watching = false;
    this.racing = what;
    this.racedSeconds = SororiRuns.clearSeconds(text);
    this.start();
    this.tell(`${what}と競走します。Ｓマークを通ると、ゴーストも走り出します。`);
    this.update();
    return true;
  }

  endRace() {
    this.module._sorori_stop_race();
    this.racing = null;
    this.tell('ゴーストを消しました。');
    this.update();
  }

  // Tells the player when a watched run has handed the game over, looking every display
  // frame while one plays.
  loop() {
    if (this.looping) return;
    this.looping = true;
    const step = () => {
      if (this.watching && !this.module._sorori_playing()) {
        this.watching = false;
        this.tell('再生が終わりました。ここからはあなたのマウスで遊べます。', false, true);
      }
      if (this.watching) {
        requestAnimationFrame(step);
      } else {
        this.looping = false;
      }
    };
    requestAnimationFrame(step);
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
    this.download(this.text(SororiInterface.PageText.LastRun), `sorori-run-${SororiRuns.stamp()}.scn`);
    this.tell('最後のランをファイルに保存しました。sorori-maze --replay でも見られます。');
  }

  saveBestRun() {
    this.download(this.text(SororiInterface.PageText.Best), `sorori-best-${this.module._sorori_best_seconds()}s.scn`);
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

  // The clear time a run file says it has (the best's own line, `# best: N s`), or null.
  static clearSeconds(text) {
    const m = /^# best: (\d+) s\b/m.exec(text.slice(0, 4096));
    return m ? Number(m[1]) : null;
  }

  // A link to the run `which` (the last run or the best), `what` as the player knows it.
  async share(which, what) {
    const payload = SororiRuns.base64url(await SororiRuns.deflate(this.text(which)));
    const url = new URL(location.href);
    url.hash = `run=${payload}`;
    this.link.value = url.href;
    this.link.dataset.payload = payload;
    this.update();
    this.tell(`${what}の共有リンクができました（${url.href.length} 文字）。開くと、このランが再生されます。`);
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
    // Read once: the address is the page's own again, so that a reload plays no run.
    history.replaceState(history.state, '', location.pathname + location.search);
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
