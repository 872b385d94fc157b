// The page around the game's canvas: the title bar wears the caption and the icon of the
// screen on view; when the program ends, the page says so and offers a new start (a page
// cannot close itself; closing the tab closes the window).
'use strict';

(async () => {
  const canvas = document.getElementById('client');
  const caption = document.getElementById('caption');
  const icon = document.getElementById('icon');
  const favicon = document.getElementById('favicon');
  const ended = document.getElementById('ended');
  const again = document.getElementById('again');
  const family = 'Sorori Gothic';

  const page = {
    caption(text) {
      caption.textContent = text;
      document.title = text;
    },
    icon(url) {
      icon.src = url;
      favicon.href = url;
    },
    ended() {
      canvas.hidden = true;
      ended.hidden = false;
      document.body.dataset.state = 'ended';
      again.focus();
    },
  };

  // Every text of the game is drawn in the shipped face: the face and the module are
  // fetched side by side, and the first frame waits for both.
  const host = new SororiCanvasHost(canvas, page, family, SORORI_FONT_METRICS);
  const [, module] = await Promise.all([
    document.fonts.load(`16px "${family}"`, 'ソロリメイズ'),
    createSororiModule({sororiHost: host}),
  ]);
  const start = () => {
    ended.hidden = true;
    canvas.hidden = false;
    document.body.dataset.state = 'running';
    host.run(module);
  };
  again.addEventListener('click', start);
  start();
})();
