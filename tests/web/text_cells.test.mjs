// The text cells as the canvas draws them, in every engine of FENRO_ENGINES: the PC's 9-dot
// cells repeat the eighth dot column into the ninth for the line-drawing codes C0h-DFh alone, and
// the monochrome adapters underline (foreground 1 on background 0) on the cell's last scan line.
// The page is handed screens made here, so every code and attribute is drawn at once. The code
// pages whose characters X11's fonts or the Braille patterns' dots complete draw them so.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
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

// The 8 dot columns of a glyph of one of X11's fonts, as pcf2bdf reads it, on the cell's baseline
// two rows above its bottom (as console-setup's Fixed16 fonts place these fonts), a narrower
// font's in the middle: "f" for ink.
function x11Glyph(font, encoding) {
  const bdf = execFileSync('pcf2bdf', [`/usr/share/fonts/X11/misc/${font}.pcf.gz`],
    { encoding: 'utf8' });
  const found = new RegExp(`^ENCODING ${encoding}\n(?:.*\n)*?DWIDTH (\\d+) .*\n`
    + 'BBX (-?\\d+) (-?\\d+) (-?\\d+) (-?\\d+)\\nBITMAP\\n((?:.*\\n)*?)ENDCHAR', 'm').exec(bdf);
  assert.ok(found, `${font} has ${encoding}`);
  const [advance, height, yOff] = [1, 3, 5].map((i) => Number(found[i]));
  const xOff = Number(found[4]) + Math.max(0, Math.floor((8 - advance) / 2));
  const lines = Array(16).fill('b'.repeat(8));
  found[6].trim().split('\n').forEach((hex, at) => {
    const bits = [...hex].map((d) => parseInt(d, 16).toString(2).padStart(4, '0')).join('');
    const row = ('0'.repeat(xOff) + bits).padEnd(8, '0').slice(0, 8);
    lines[14 - yOff - height + at] = row.replace(/1/g, 'f').replace(/0/g, 'b');
  });
  return lines;
}

// Codes of pages the console fonts lack a character of, and the glyph of X11's font each draws.
const X11_CASES = [
  { codePage: 'ISO-8859-7', code: 0xa5, font: '8x13', encoding: 0x20af, what: 'the drachma sign' },
  { codePage: 'ISO-8859-7', code: 0xaa, font: '8x13', encoding: 0x037a, what: 'ypogegrammeni' },
  // ア, in the halfwidth form of JIS X 0201 (B1h), as the katakana pages show it.
  { codePage: 'CP290', code: 0x81, font: '8x16rk', encoding: 0xb1, what: 'katakana A' },
  { codePage: 'CP1390', code: 0x81, font: '8x16rk', encoding: 0xb1, what: 'halfwidth katakana A' },
  { codePage: 'CP933', code: 0x43, font: '6x13', encoding: 0xffa1, what: 'Hangul kiyeok' },
];

// A character no 8-dot font draws, as the screen shows it: its code's four hex digits, two over
// two, between two rules. U+0901 (Devanagari candrabindu) is CP1137's 42h.
const HEX_DIGITS_0901 = `
  ........ #######. ........ ###.###. #.#.#.#. #.#.###. #.#...#. ###.###.
  ........ ###..#.. #.#.##.. #.#..#.. #.#..#.. ###.###. ........ #######.
`.trim().split(/\s+/).map((line) => line.replace(/#/g, 'f').replace(/\./g, 'b'));

// The ink of a cell: the bounding box of its foreground dots, null for none.
function inkBox(lines) {
  const dots = lines.flatMap((line, y) => [...line].flatMap((c, x) => (c === 'f' ? [[x, y]] : [])));
  if (!dots.length) return null;
  const xs = dots.map(([x]) => x);
  const ys = dots.map(([, y]) => y);
  return {
    left: Math.min(...xs), right: Math.max(...xs), top: Math.min(...ys), bottom: Math.max(...ys),
  };
}

// Braille's dots in their places on the 2 x 4 grid: dots 1-3 and 7 down the left, 4-6 and 8 the
// right; ISO/TR 11548-1's code has dot n in bit n - 1.
const BRAILLE_PLACES = [[0, 0], [0, 1], [0, 2], [1, 0], [1, 1], [1, 2], [0, 3], [1, 3]];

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

    // A tab of each page, left open until the profile closes (WebDriver has no window to open
    // the next tab from once the current one closes).
    const pages = [...new Set(X11_CASES.map((c) => c.codePage))];
    for (const codePage of pages) {
      const cases = X11_CASES.filter((c) => c.codePage === codePage);
      test(`under ${codePage} the screen draws ${cases.map((c) => c.what).join(', ')} with X11's `
        + 'glyphs', LIMIT, async () => {
        const pageTab = await profile.open(`/fenro.html?codepage=${encodeURIComponent(codePage)}`);
        await pageTab.idle();
        assert.equal(await pageTab.evaluate(() => window.fenroPage.screenCodePage), codePage);
        const drawn = await drawnCells(pageTab, ADAPTERS.colour,
          cases.map(({ code }, at) => [at, 3, code, 0x07]), 'aaaaaa', '000000');
        cases.forEach(({ code, font, encoding, what }, at) => {
          assert.deepEqual(drawn[at].map((line) => line.slice(0, 8)), x11Glyph(font, encoding),
            `${what} (${code.toString(16)}h)`);
        });
      });
    }

    test('under CP1137 a Devanagari letter, which no 8-dot font has, shows its character\'s '
      + 'hex digits', LIMIT, async () => {
      const pageTab = await profile.open('/fenro.html?codepage=CP1137');
      await pageTab.idle();
      assert.equal(await pageTab.evaluate(() => window.fenroPage.screenCodePage), 'CP1137');
      const [drawn] = await drawnCells(pageTab, ADAPTERS.colour, [[0, 3, 0x42, 0x07]], 'aaaaaa',
        '000000');
      assert.deepEqual(drawn.map((line) => line.slice(0, 8)), HEX_DIGITS_0901);
    });

    test('under ISO11548-1 each dot of a Braille pattern is in its place, and FFh is all '
      + 'eight', LIMIT, async () => {
      const pageTab = await profile.open('/fenro.html?codepage=ISO11548-1');
      await pageTab.idle();
      const codes = [...BRAILLE_PLACES.keys()].map((dot) => 1 << dot).concat(0xff, 0x00);
      assert.equal(await pageTab.evaluate(() => window.fenroPage.screenCodePage), 'ISO11548-1');
      const drawn = await drawnCells(pageTab, ADAPTERS.colour,
        codes.map((code, at) => [at, 3, code, 0x07]), 'aaaaaa', '000000');
      BRAILLE_PLACES.forEach(([column, row], dot) => {
        const box = inkBox(drawn[dot]);
        assert.ok(box, `dot ${dot + 1}: drawn`);
        assert.ok(box.left >= column * 4 && box.right < column * 4 + 4, `dot ${dot + 1}: column`);
        assert.ok(box.top >= row * 4 && box.bottom < row * 4 + 4, `dot ${dot + 1}: row`);
      });
      const all = drawn[8].map((line, y) => [...line].map((c, x) => (
        drawn.slice(0, 8).some((cell) => cell[y][x] === 'f') ? 'f' : 'b')).join(''));
      assert.deepEqual(drawn[8], all);
      assert.deepEqual(drawn[9], Array(16).fill(BLANK_LINE), 'no dots: a blank cell');
    });
  });
}
