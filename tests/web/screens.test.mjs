// The page gives the headless front-end's screens for the same keys: text rows, cursor, the
// canvas's size and, in graphics, every dot; and its Save writes the headless run's bytes.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { readFileSync } from 'node:fs';

import {
  assertSameScreens, cellColours, copyOntoDrive, downloadBytes, launch, nativeScreens, openPage, patternFont,
  patternFontRoot, temporaryDir, typeScript,
} from './lib.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

async function sameAsHeadless(script, { query = '', options = [] } = {}) {
  const root = patternFontRoot();
  const pageRoot = patternFontRoot();  // the native run may save over its own
  const native = nativeScreens(script, root, options);
  const context = await browser.newContext();
  const page = await openPage(context, query);
  await copyOntoDrive(page, [join(pageRoot, 'roman.kdf')]);
  const web = await typeScript(page, script);
  assertSameScreens(web, native);
  assert.deepEqual(page.errors, []);
  return { root, page, context };
}

test('an editing session with a Save: the headless screens, and the headless bytes saved',
  async () => {
    const script =
      '<Dump><Enter>roman.kdf<Enter><Tab><Space><Right><Enter><PgDn><Space><Down><Down><Right>' +
      '<Space><Home><Space><Dump>pR<End>dD<PgUp>iIm<Tab><Right>cA<Tab><Space><Tab><Right>E<Tab>' +
      '<Left>u<Tab><Space><Up><Space>s<Enter><Dump><Tab><Right><Space><Left><F1><Dump>';
    const { root, page, context } = await sameAsHeadless(script);
    const saved = await downloadBytes(page, '#files a[download="roman.kdf"]');
    const expected = readFileSync(join(root, 'roman.kdf'));
    assert.notDeepEqual(expected, patternFont(), 'the headless run saved a changed font');
    assert.equal(saved.name, 'roman.kdf');
    assert.deepEqual(saved.bytes, expected);
    await context.close();
  });

const view = '<Enter>roman.kdf<Enter>v<Dump>14<Enter><Dump>FENRO in a page<Dump><Enter><Dump>';

test('the CGA preview, dot for dot', async () => {
  const { context } = await sameAsHeadless(view);
  await context.close();
});

test('the Hercules preview, the adapter chosen by /H in the address\'s arguments', async () => {
  const { context, page } = await sameAsHeadless(view, { query: '?args=/H', options: ['--', '/H'] });
  assert.equal(await page.getAttribute('#screen', 'data-form'), 'text');
  await context.close();
});

test('the monochrome adapter from the arguments in the address', async () => {
  const { context } = await sameAsHeadless('<Dump><Enter><Dump>', {
    query: '?adapter=mono&args=/M', options: ['--adapter', 'mono', '--', '/M'],
  });
  await context.close();
});

// The 16 DOS colours.
const PALETTE = ['000000', '0000aa', '00aa00', '00aaaa', 'aa0000', 'aa00aa', 'aa5500', 'aaaaaa',
  '555555', '5555ff', '55ff55', '55ffff', 'ff5555', 'ff55ff', 'ffff55', 'ffffff'];

test('each text cell shows its attribute\'s colours: blanks the background, glyphs both',
  async () => {
    const script = '<Enter>roman.kdf<Enter><Dump>';
    const root = patternFontRoot();
    const [, expected] = nativeScreens(script, root);
    const context = await browser.newContext();
    const page = await openPage(context);
    await copyOntoDrive(page, [join(patternFontRoot(), 'roman.kdf')]);
    await typeScript(page, script);
    const cells = await cellColours(page);
    const [cursorColumn, cursorRow] = expected.cursor.split(',').map(Number);
    let glyphs = 0;
    cells.forEach((colours, i) => {
      const row = Math.floor(i / 80);
      const column = i % 80;
      const attr = parseInt(expected.attrs[row].slice(column * 2, column * 2 + 2), 16);
      const fg = PALETTE[attr & 15];
      const bg = PALETTE[(attr >> 4) & 7];
      const ch = [...expected.rows[row]][column];
      const where = `cell ${column},${row} (${ch}, attribute ${attr.toString(16)})`;
      assert.ok(colours.every((colour) => colour === fg || colour === bg), `${where}: ${colours}`);
      const cursorHere = column === cursorColumn && row === cursorRow;
      if (ch === ' ' && !cursorHere) assert.deepEqual(colours, [bg], where);
      if (/[A-Za-z0-9]/.test(ch) && fg !== bg && (attr & 0x80) === 0) {
        assert.ok(colours.includes(fg), `${where}: the glyph shows`);
        ++glyphs;
      }
    });
    assert.ok(glyphs > 100, 'the editor screen has letters and digits');
    await context.close();
  });

// The scan lines of the 16 the cursor covers: the colour adapter's shape counts 8 lines to a
// cell, the monochrome adapter's 14.
const CURSOR_CASES = [
  { adapter: 'colour', shape: '0607', lines: [12, 13, 14, 15] },
  { adapter: 'mono', shape: '0A0B', lines: [11, 12] },
];

for (const { adapter, shape, lines } of CURSOR_CASES) {
  test(`the cursor in its shape on the ${adapter} adapter`, async () => {
    const script = '<Enter><Dump>';
    const [, expected] = nativeScreens(script, temporaryDir(), ['--adapter', adapter]);
    assert.equal(expected.shape, shape);
    const [column, row] = expected.cursor.split(',').map(Number);
    assert.equal([...expected.rows[row]][column], ' ', 'the cursor is on a blank');
    const context = await browser.newContext();
    const page = await openPage(context, `?adapter=${adapter}`);
    // The canvas as each present leaves it, when the cursor is shown.
    await page.evaluate(([x, y]) => {
      window.fenroPage.onPresent = () => {
        const context2d = document.querySelector('#screen').getContext('2d');
        const pixels = context2d.getImageData(x * 9, y * 16, 9, 16).data;
        const background = pixels.slice(0, 4).join();
        window.cursorLines = [];
        for (let line = 0; line < 16; ++line) {
          const row = pixels.slice(line * 36, line * 36 + 36);
          let lit = true;
          for (let i = 0; i < 36; i += 4) lit &&= row.slice(i, i + 4).join() !== background;
          if (lit) window.cursorLines.push(line);
        }
      };
    }, [column, row]);
    await typeScript(page, script);
    assert.deepEqual(await page.evaluate(() => window.cursorLines), lines);
    await context.close();
  });
}
