// The program's message lines for a screen reader: taken from the text the program drew (the
// title screen's, the banner box's prompt or command bar, the editor's status line, a message
// box, a choice bar) and put in the page's polite live region when they change, a moment after
// the screen settles, so typing a name or moving about reads the line that changed, never the
// whole screen.

(function () {
  'use strict';

  const SETTLE_MS = 250;
  const BOX = /[░│┌┐└┘├┤─▀]/g;
  const plain = (line) => line.replace(BOX, ' ').replace(/\s+/g, ' ').trim();

  // The message lines of a text screen (25 rows of 80 characters).
  function messageLines(rows) {
    const row = (n) => rows[n] || '';
    const lines = [];
    if (row(20).trim() === 'Press Any Key to Continue') {
      for (let n = 5; n < 14; ++n) lines.push(plain(row(n)));
      lines.push(row(20).trim());
    } else if (row(0).startsWith(' FENRO V2.0,')) {
      lines.push(plain(row(2).slice(1, 79)), plain(row(3).slice(1, 79)));
      if (/Char \[.*\] Ascii \[/.test(row(5))) lines.push(plain(row(5).slice(0, 40)));
    }
    // A message box: its top bar on row 7, the text on row 8, the way out on row 10.
    if (/^▀{40}$/.test(row(7).slice(20, 60)) && row(10).includes('Press [ESC] to Continue')) {
      lines.push(plain(row(8)), 'Press [ESC] to Continue');
    }
    // A choice bar: the question in the top edge of its box on row 10, the answers on row 12.
    const question = /┌─+ (.*?) ─+┐/.exec(row(10));
    if (question) {
      const left = question.index;
      lines.push(plain(question[1]), plain(row(12).slice(left, left + question[0].length)));
    }
    return lines.filter((line) => line !== '');
  }

  let region = null;
  let pending = null;
  let timer = 0;
  function announce(text) {
    if (!region) region = document.querySelector('#program-message');
    const lines = text ? messageLines(text.split('\n')) : [];
    if (lines.length === 0) return;  // a graphics screen, or none: the last message stands
    pending = lines;
    clearTimeout(timer);
    timer = setTimeout(show, SETTLE_MS);
  }

  // One element a line, and only the lines that changed rewritten: the region adds and changes
  // text (aria-relevant's default), so a screen reader reads those lines alone.
  function show() {
    pending.forEach((line, i) => {
      let element = region.children[i];
      if (!element) {
        element = document.createElement('div');
        region.append(element);
      }
      if (element.textContent !== line) element.textContent = line;
    });
    while (region.children.length > pending.length) region.lastElementChild.remove();
  }

  Module.fenroAnnounce = { announce, messageLines };
})();
