// The text cells as the canvas draws them, in every engine of FENRO_ENGINES: the PC's 9-dot
// cells repeat the eighth dot column into the ninth for the line-drawing codes C0h-DFh alone, and
// the monochrome adapters underline (foreground 1 on background 0) on the cell's last scan line.
// The page is handed screens made here, so every code and attribute is drawn at once.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { engineNames, launchEngine } from './engines.mjs';

const LIMIT = { timeout: 60000 };
const ADAPTERS = { colour: 0, mono: 1, hercules: 2 };

// Presents a text screen of cells [column, row, code, attribute] (blanks elsewhere, the cursor
// hidden) on the adapter, and returns the 9 × 16 dots of each of those cells: one string a scan
// line, each dot "f" in the cell's foreground, "b" in its background, "#" in any other colour,
// with fg and bg as the page's "rrggbb". fg and bg are the colours an attribute is given.
async function drawnCells(tab, adapter, cells, fg, bg) {
  return tab.evaluate(({ adapter: which, cells: wanted, fg: fore, bg: back }) => {
    const data = new Uint8Array(4000);
    for (let i = 0; i < 4000; i += 2) data.set([0x20, 0x07], i);
    for (const [column, row, code, attr] of wanted) data.set([code, attr], (row * 80 + column) * 2);
    const page = window.fenroPage;
    page.present(FENRO_CONSTANTS.FORMS.TEXT, data, 0, 0, 0x2000, 0, which, '');
    const pixels = document.querySelector('#screen').getContext('2d')
      .getImageData(0, 0, 720, 400).data;
    const hex = (p) => [0, 1, 2].map((i) => pixels[p + i].toString(16).padStart(2, '0')).join('');
    return wanted.map(([column, row]) => {
      const lines = [];
      for (let y = 0; y < 16; ++y) {
        let line = '';
        for (let x = 0; x < 9; ++x) {
          const colour = hex(((row * 16 + y) * 720 + column * 9 + x) * 4);
          line += colour === fore ? 'f' : colour === back ? 'b' : '#';
        }
        lines.push(line);
      }
      return lines;
    });
  }, { adapter, cells, fg, bg });
}

// The monochrome adapters' cells of a blank, by attribute: which draw an underline, and its
// colour (normal or bright); the colour adapter draws foreground 1 as blue, never underlined.
const UNDERLINE_CASES = [
  { adapter: 'mono', attr: 0x01, underline: 'aaaaaa' },
  { adapter: 'mono', attr: 0x09, underline: 'ffffff' },
  { adapter: 'hercules', attr: 0x01, underline: 'aaaaaa' },
  { adapter: 'mono', attr: 0x07, underline: null },
  { adapter: 'mono', attr: 0x11, underline: null },  // background 1: no underline
  { adapter: 'colour', attr: 0x01, underline: null },
];

const BLANK_LINE = 'bbbbbbbbb';

for (const engineName of engineNames) {
  describe(engineName, () => {
    let engine;
    let profile;
    let tab;
    before(async () => {
      engine = await launchEngine(engineName);
      profile = await engine.profile();
      tab = await profile.open();
      await tab.idle();
    });
    after(async () => {
      await profile.close();
      await engine.close();
    });

    test('the ninth dot column repeats the eighth for C0h-DFh alone, in every code', LIMIT,
      async () => {
        // Yellow on blue, every code once: 64 to a row on rows 2 to 5.
        const cells = [];
        for (let code = 0; code < 256; ++code) cells.push([code % 64, 2 + (code >> 6), code, 0x1e]);
        const drawn = await drawnCells(tab, ADAPTERS.colour, cells, 'ffff55', '0000aa');
        drawn.forEach((lines, code) => {
          const eighth = lines.map((line) => line[7]).join('');
          const ninth = lines.map((line) => line[8]).join('');
          const name = `code ${code.toString(16).toUpperCase()}h`;
          if (code >= 0xc0 && code <= 0xdf) assert.equal(ninth, eighth, `${name}: the eighth`);
          else assert.equal(ninth, 'b'.repeat(16), `${name}: the background`);
        });
        // The ends of the range reach the eighth column, so the rule shows in them.
        for (const code of [0xc0, 0xdf]) assert.match(drawn[code].map((l) => l[7]).join(''), /f/);
      });

    for (const { adapter, attr, underline } of UNDERLINE_CASES) {
      const what = underline ? `an underline on the last scan line in ${underline}` : 'no underline';
      test(`a blank of attribute ${attr.toString(16).padStart(2, '0')}h on the ${adapter} adapter: ` +
        what, LIMIT, async () => {
        const [lines] = await drawnCells(tab, ADAPTERS[adapter], [[40, 12, 0x20, attr]],
          underline || '', '000000');
        const expected = Array(16).fill(BLANK_LINE);
        if (underline) expected[15] = 'fffffffff';
        assert.deepEqual(lines, expected);
      });
    }
  });
}
