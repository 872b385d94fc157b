// The board of runs, where the page is served by one (sorori-board, its API on the same
// origin under /api/): the entries, each watched or raced in the canvas through the run
// controls, and the player's best sent from the run controls under a name and a key kept
// in the browser's storage. A run sent while the board cannot be reached waits in the
// storage and goes when the browser is online again, or when the page next starts. Opened
// from disk, or from a server that is no board, the page shows none of this.
'use strict';

class SororiBoard {
  static KEY = 'sorori-maze.board-key';
  static NAME = 'sorori-maze.board-name';
  static QUEUE = 'sorori-maze.board-queue';
  static PER_PAGE = 10;
  // A board's answer and a run file it serves are bounded; beyond these they are no answer.
  static MAX_ANSWER_BYTES = 1 << 20;

  // Opens the board view in `root` beside `runs` (a SororiRuns) when the page's origin is a
  // board, now or once the browser is online; null for a page opened from disk.
  static async open(runs, root) {
    if (!location.protocol.startsWith('http')) {
      root.dataset.state = 'none';
      return null;
    }
    const board = new SororiBoard(runs, root);
    window.addEventListener('online', () => board.online());
    await board.probe();
    return board;
  }

  constructor(runs, root) {
    this.runs = runs;
    this.root = root;
    this.page = 1;
    this.sending = false;
    this.available = false;
    this.retry = null;
  }

  // --------------------------------------------------------------- storage

  static stored(name, fallback) {
    try {
      const v = localStorage.getItem(name);
      return v === null ? fallback : v;
    } catch (e) {
      return fallback;
    }
  }

  // The secret that speaks for this browser's player on the board, made once.
  key() {
    let key = SororiBoard.stored(SororiBoard.KEY, null);
    if (key && /^[\x21-\x7e]{16,128}$/.test(key)) return key;
    const bytes = crypto.getRandomValues(new Uint8Array(32));
    key = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
    localStorage.setItem(SororiBoard.KEY, key);
    return key;
  }

  queue() {
    try {
      const q = JSON.parse(SororiBoard.stored(SororiBoard.QUEUE, '[]'));
      return Array.isArray(q) ? q.filter((e) => e && typeof e.run === 'string' && typeof e.name === 'string') : [];
    } catch (e) {
      return [];
    }
  }

  setQueue(q) {
    if (q.length) localStorage.setItem(SororiBoard.QUEUE, JSON.stringify(q));
    else localStorage.removeItem(SororiBoard.QUEUE);
    this.root.dataset.waiting = String(q.length);
  }

  // --------------------------------------------------------------- the view

  // Is the page's origin a board? Shows the view the first time it is.
  async probe() {
    if (this.available) return true;
    try {
      const got = await this.json('/api/board?per_page=1');
      if (!got.ok || !Array.isArray(got.body.entries)) throw new Error('no board');
    } catch (e) {
      this.root.dataset.state = 'none';
      return false;
    }
    this.available = true;
    this.build();
    this.root.hidden = false;
    this.root.dataset.state = 'ready';
    await this.refresh();
    this.send();
    return true;
  }

  build() {
    // An element with its properties (handlers among them, as `onclick`) and children.
    const el = (tag, props, ...children) => {
      const e = Object.assign(document.createElement(tag), props);
      e.append(...children);
      return e;
    };
    const button = (id, label, onclick) => el('button', {id, type: 'button', textContent: label, onclick});
    this.name = el('input', {id: 'board-name', type: 'text', maxLength: 32, placeholder: 'ボードでの名前',
                             value: SororiBoard.stored(SororiBoard.NAME, '')});
    this.name.addEventListener('change', () => {
      try {
        localStorage.setItem(SororiBoard.NAME, this.name.value.trim());
      } catch (e) {
        this.tell(`名前をブラウザに記録できません（${e.name}）。`, true);
      }
    });
    this.list = el('ol', {id: 'board-entries', className: 'board-entries'});
    this.prev = button('board-prev', '前へ', () => this.turn(-1));
    this.next = button('board-next', '次へ', () => this.turn(1));
    this.message = el('p', {id: 'board-message', className: 'runs-message', role: 'status'});
    // A bar like the run controls', opened over or under the game as theirs is (page.js).
    this.root.append(
      el('summary', {textContent: 'ボード（サーバーが再生して確かめたタイム）'}),
      el('div', {className: 'runs-body'},
         el('div', {className: 'runs-row'}, el('span', {className: 'runs-label', textContent: '名前'}), this.name,
            button('board-refresh', '更新', () => this.refresh()), this.prev, this.next),
         this.list, this.message));
    // The best's row of the run controls gains the button that sends it here.
    this.submit = button('board-submit', 'ボードに送る', () => this.submitBest());
    this.runs.addBestControl(this.submit, (hasBest) => { this.submit.disabled = !hasBest; });
    // One of the two open at a time: each opens over the other's place.
    this.root.addEventListener('toggle', () => { if (this.root.open) this.runs.root.open = false; });
    this.runs.root.addEventListener('toggle', () => { if (this.runs.root.open) this.root.open = false; });
    this.setQueue(this.queue());
  }

  tell(text, bad = false) {
    if (bad) this.root.open = true;
    this.message.textContent = text;
    this.message.classList.toggle('runs-bad', bad);
    this.message.dataset.kind = bad ? 'bad' : 'note';
  }

  static seconds(run) {
    return `${run.time} 秒（${(run.length_ms / 1000).toFixed(3)}）`;
  }

  async turn(step) {
    this.page = Math.max(1, this.page + step);
    await this.refresh();
  }

  async refresh() {
    let got;
    try {
      got = await this.json(`/api/board?page=${this.page}&per_page=${SororiBoard.PER_PAGE}`);
    } catch (e) {
      this.tell(`ボードを読めません（${e.message}）。`, true);
      return;
    }
    if (!got.ok || !Array.isArray(got.body.entries)) {
      this.tell(`ボードを読めません（${got.body.message || got.status}）。`, true);
      return;
    }
    const entries = got.body.entries;
    this.list.replaceChildren();
    this.list.start = (this.page - 1) * SororiBoard.PER_PAGE + 1;
    let n = 0;
    for (const run of entries) {
      if (!run || typeof run.id !== 'string' || !/^[0-9a-f]{64}$/.test(run.id)) continue;
      ++n;
      const what = `${run.name} さんのラン`;
      const item = document.createElement('li');
      item.className = 'board-entry';
      item.dataset.id = run.id;
      item.dataset.rank = String(run.rank);
      item.dataset.time = String(run.time);
      const cell = (cls, text) => Object.assign(document.createElement('span'), {className: cls, textContent: text});
      // Each entry's buttons are named by its place on the page: board-watch-1 is the first's.
      const act = (label, action) => Object.assign(document.createElement('button'), {
        id: `board-${action}-${n}`, type: 'button', textContent: label, onclick: () => this.play(run.id, what, action)});
      const at = new Date(run.date);
      item.append(cell('board-rank', `${run.rank}位`), cell('board-who', String(run.name)),
                  cell('board-time', SororiBoard.seconds(run)),
                  cell('board-date', isNaN(at) ? '' : `${at.getFullYear()}/${at.getMonth() + 1}/${at.getDate()}`),
                  act('見る', 'watch'), act('競走する', 'race'));
      this.list.append(item);
    }
    if (!entries.length) {
      const none = document.createElement('li');
      none.className = 'board-none';
      none.textContent = this.page > 1 ? 'このページにはランがありません。' : 'まだランがありません。';
      this.list.append(none);
    }
    this.prev.disabled = this.page <= 1;
    this.next.disabled = entries.length < SororiBoard.PER_PAGE;
    this.root.dataset.entries = String(entries.length);
  }

  // Watches or races the entry `id` in the canvas, through the run controls.
  async play(id, what, action) {
    let text;
    try {
      const r = await fetch(`/api/runs/${id}/file`);
      if (!r.ok) throw new Error(`${r.status}`);
      const bytes = new Uint8Array(await r.arrayBuffer());
      if (bytes.length > SororiRuns.MAX_RUN_BYTES) throw new Error('大きすぎます');
      text = new TextDecoder('utf-8', {fatal: true}).decode(bytes);
    } catch (e) {
      this.tell(`${what}を読めません（${e.message}）。`, true);
      return;
    }
    if (action === 'race') this.runs.race(text, what);
    else this.runs.watch(text, what);
  }

  // --------------------------------------------------------------- sending

  submitBest() {
    const name = this.name.value.trim();
    if (!name) {
      this.tell('ボードに送るには、名前を入れてください。', true);
      this.name.focus();
      return;
    }
    try {
      localStorage.setItem(SororiBoard.NAME, name);
      const q = this.queue();
      q.push({name, run: this.runs.text(SororiInterface.PageText.Best), at: new Date().toISOString()});
      this.setQueue(q);
    } catch (e) {
      this.tell(`ベストを送る用意ができません（${e.name}）。`, true);
      return;
    }
    this.send();
  }

  online() {
    if (this.available) this.send();
    else this.probe();
  }

  // Sends the waiting runs, oldest first. One that cannot reach the board, or that the
  // board asks to send again later, waits with those after it; any other answer is told
  // and the run leaves the queue.
  async send() {
    if (this.sending) return;
    this.sending = true;
    clearTimeout(this.retry);
    try {
      for (;;) {
        const q = this.queue();
        if (!q.length) break;
        const run = q[0];
        let got;
        try {
          got = await this.json(`/api/runs?name=${encodeURIComponent(run.name)}`, {
            method: 'POST', body: run.run, headers: {'Board-Key': this.key(), 'Content-Type': 'text/plain;charset=utf-8'}});
        } catch (e) {
          this.tell(`ボードにつながりません。ベストは送るまでこのブラウザで待ちます（${q.length} 件）。`);
          break;
        }
        if (got.status === 503 || got.status === 429 || got.status >= 500) {
          const after = Math.max(1, Math.min(3600, +got.body.retry_after || 30));
          this.tell(`ボードが混んでいます。${after} 秒後にもう一度送ります（${q.length} 件待ち）。`);
          this.retry = setTimeout(() => this.send(), after * 1000);
          break;
        }
        this.setQueue(this.queue().slice(1));
        this.told(got);
        await this.refresh();
      }
    } finally {
      this.sending = false;
    }
  }

  told(got) {
    const b = got.body;
    // The answer is seen, beside the board it is about.
    this.root.open = true;
    if (b.status === 'ranked') {
      this.tell(`ボードで ${b.rank} 位になりました：${SororiBoard.seconds(b)}${b.known ? '（前にも送られたラン）' : ''}。`);
    } else if (b.status === 'not_ranked') {
      this.tell(`ボードに載りましたが、順位はつきません：${b.reason || '自分のベストより遅いラン'}。`);
    } else if (b.status === 'refused') {
      this.tell(`ボードはこのランを受け付けませんでした：${b.reason}`, true);
    } else {
      this.tell(`ボードはこのランを受け付けませんでした：${b.message || got.status}`, true);
    }
    this.root.dataset.answer = b.status || String(got.status);
  }

  // A request's answer as JSON, read up to MAX_ANSWER_BYTES; throws when nothing came.
  async json(url, init) {
    const r = await fetch(url, Object.assign({cache: 'no-store'}, init));
    const text = await r.text();
    if (text.length > SororiBoard.MAX_ANSWER_BYTES) throw new Error('答えが大きすぎます');
    let body = {};
    try {
      body = JSON.parse(text);
    } catch (e) {
      body = {};
    }
    if (!body || typeof body !== 'object') body = {};
    return {ok: r.ok, status: r.status, body};
  }
}
