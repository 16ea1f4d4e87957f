// What the pointer's tests share: screen cells as the page's CSS pixels, pointer events by the
// cells of the editor's grid and table, the drives they start from, and the cases that are to
// type the same keys a hand types.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { patternFont } from './lib.mjs';

// The middle of a screen cell, in the page's CSS pixels, however the canvas is scaled. Takes a
// Playwright page or an engine's tab.
export async function cellPoint(tab, column, row) {
  // Measured once the layout holds still: the focus's return to the screen after a control may
  // still be scrolling it into view, and a click on a box read before then would miss.
  const box = await tab.evaluate(async () => {
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
    const measure = () => {
      const { x, y, width, height } = document.querySelector('#screen').getBoundingClientRect();
      return { x, y, width, height };
    };
    let last = measure();
    for (let tries = 0; tries < 30; tries += 1) {
      await frame();
      await frame();
      const now = measure();
      if (JSON.stringify(now) === JSON.stringify(last)) return now;
      last = now;
    }
    return last;
  });
  return {
    x: box.x + ((column + 0.5) * 9 * box.width) / 720,
    y: box.y + ((row + 0.5) * 16 * box.height) / 400,
  };
}

export const Press = (column, row) => ({ action: 'press', column, row });
export const Move = (column, row) => ({ action: 'move', column, row });
export const Release = (column, row) => ({ action: 'release', column, row });
// The editing grid's top-left dot is the cell at column 3, row 7; the table's codes are two
// columns apart from column 41 on, a row of 16 to a line from row 7.
export const PressDot = (x, y) => Press(3 + x, 7 + y);
export const MoveDot = (x, y) => Move(3 + x, 7 + y);
export const ReleaseDot = (x, y) => Release(3 + x, 7 + y);
export const Click = (column, row) => [Press(column, row), Release(column, row)];
export const ClickCode = (code) => Click(41 + 2 * (code % 16), 7 + Math.floor(code / 16));

export const enterEditor = '<Enter>roman.kdf<Enter>';
export const SIX_FONTS = ['A', 'B', 'C', 'D', 'E', 'F'];

// A drive with the pattern font, or with six small fonts A.KDF .. F.KDF, written in root.
export function fillDrive(root, sixFonts = false) {
  if (!sixFonts) {
    writeFileSync(join(root, 'roman.kdf'), patternFont());
    return;
  }
  for (const name of SIX_FONTS) {
    const font = Buffer.alloc(12288);
    font[48] = name.charCodeAt(0);
    writeFileSync(join(root, `${name}.KDF`), font);
  }
}

// Every file of the native run's drive, as the page's drive holds it after the same run.
export async function assertSameDrive(tab, root) {
  const names = readdirSync(root).sort();
  assert.deepEqual(await tab.evaluate(() => window.Module.fenroDrive.files()), names,
    'the same files on C:');
  for (const name of names) {
    const bytes = await tab.evaluate((n) => Array.from(FS.readFile(`/c/${n}`)), name);
    assert.deepEqual(Buffer.from(bytes), readFileSync(join(root, name)), `${name}: the same bytes`);
  }
}

// Each case: keys first, then the pointer's events, and the keys they are to type. A Save by
// keys follows, so that the font is compared as well as the screen.
export const SAVE = 's<Enter>';
export const CASES = [
  {
    name: 'a click on a dot from the table goes to the grid, walks there and flips it',
    setup: enterEditor,
    events: [PressDot(6, 4), ReleaseDot(6, 4)],
    keys: `<Tab>${'<PgDn>'.repeat(4)}<Right><Right><Space>`,
  },
  {
    name: 'a drag along a row paints every dot it crosses',
    setup: `${enterEditor}<Tab>`,
    events: [PressDot(2, 3), MoveDot(8, 3), ReleaseDot(8, 3)],
    keys: `<PgDn><PgDn><Down><Space>${'<Right><Space>'.repeat(6)}`,
  },
  {
    name: 'a diagonal drag sets the dots it crosses to what the first became, with no gaps',
    setup: `${enterEditor}<Tab>`,
    // Dots 0,0 1,1 and 3,3 are clear, 2,2 is set; the pointer is seen at 0,0 and 3,3 only.
    events: [PressDot(0, 0), MoveDot(3, 3), ReleaseDot(3, 3)],
    keys: '<Space><PgDn><Space><PgDn><PgDn><Space>',
  },
  {
    name: 'a click on a code of the table makes it the current code',
    setup: `${enterEditor}<Tab>`,
    events: ClickCode(47),
    keys: `<Tab><Down><Down>${'<Right>'.repeat(14)}`,
  },
  {
    name: 'a click on a command word types its letter',
    setup: `${enterEditor}<Tab><Space>`,
    events: Click(45, 2),
    keys: 'M',
  },
  {
    name: 'a click on a name in the listing picks it',
    setup: 'x',
    events: Click(13, 9),
    keys: '<Down><Enter>',
    sixFonts: true,
  },
];
