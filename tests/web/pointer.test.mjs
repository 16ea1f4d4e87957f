// The pointer on the page's canvas types the keys a hand would: each click, drag and tap gives
// the text screen and the font that the headless run of those keys gives. On a phone-sized touch
// screen a whole session runs on taps alone, and the page never scrolls sideways.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  assertSameScreens, copyOntoDrive, launch, nativeScreens, openPage, pageScreen, patternFont,
  temporaryDir, typeScript, waitIdle,
} from './lib.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

// The middle of a screen cell, in the page's CSS pixels, however the canvas is scaled.
async function cellPoint(page, column, row) {
  const box = await page.locator('#screen').boundingBox();
  return {
    x: box.x + ((column + 0.5) * 9 * box.width) / 720,
    y: box.y + ((row + 0.5) * 16 * box.height) / 400,
  };
}

const Press = (column, row) => ({ action: 'press', column, row });
const Move = (column, row) => ({ action: 'move', column, row });
const Release = (column, row) => ({ action: 'release', column, row });
// The editing grid's top-left dot is the cell at column 3, row 7; the table's codes are two
// columns apart from column 41 on, a row of 16 to a line from row 7.
const PressDot = (x, y) => Press(3 + x, 7 + y);
const MoveDot = (x, y) => Move(3 + x, 7 + y);
const ReleaseDot = (x, y) => Release(3 + x, 7 + y);
const Click = (column, row) => [Press(column, row), Release(column, row)];
const ClickCode = (code) => Click(41 + 2 * (code % 16), 7 + Math.floor(code / 16));

// The mouse's buttons and moves, one at a time, each once the program has taken the last. A move
// goes straight to its cell in one step, however far: the page is handed no cell between.
async function point(page, events) {
  for (const event of events) {
    const { x, y } = await cellPoint(page, event.column, event.row);
    await page.mouse.move(x, y);
    if (event.action === 'press') await page.mouse.down();
    if (event.action === 'release') await page.mouse.up();
    await page.evaluate(() => window.fenroPage.whenIdle());
  }
}

const repeat = (keys, n) => keys.repeat(n);
const enterEditor = '<Enter>roman.kdf<Enter>';
const SIX_FONTS = ['A', 'B', 'C', 'D', 'E', 'F'];

// A drive with the pattern font, or with six small fonts A.KDF .. F.KDF, written in root.
function fillDrive(root, sixFonts) {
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
async function assertSameDrive(page, root) {
  const names = readdirSync(root).sort();
  assert.deepEqual(await page.evaluate(() => window.Module.fenroDrive.files()), names,
    'the same files on C:');
  for (const name of names) {
    const bytes = await page.evaluate((n) => Array.from(FS.readFile(`/c/${n}`)), name);
    assert.deepEqual(Buffer.from(bytes), readFileSync(join(root, name)), `${name}: the same bytes`);
  }
}

// Each case: keys first, then the pointer's events; the keys they are to type; then a Save by
// keys, so the font is compared as well as the screen.
const CASES = [
  {
    name: 'a click on a dot from the table goes to the grid, walks there and flips it',
    setup: enterEditor,
    events: [PressDot(6, 4), ReleaseDot(6, 4)],
    keys: `<Tab>${repeat('<PgDn>', 4)}<Right><Right><Space>`,
  },
  {
    name: 'a drag along a row paints every dot it crosses',
    setup: `${enterEditor}<Tab>`,
    events: [PressDot(2, 3), MoveDot(8, 3), ReleaseDot(8, 3)],
    keys: `<PgDn><PgDn><Down><Space>${repeat('<Right><Space>', 6)}`,
  },
  {
    name: 'a diagonal drag sets the dots it crosses to what the first became, with no gaps',
    setup: `${enterEditor}<Tab>`,
    // Dots 0,0 1,1 and 3,3 are clear, 2,2 is set.
    events: [PressDot(0, 0), MoveDot(3, 3), ReleaseDot(3, 3)],
    keys: '<Space><PgDn><Space><PgDn><PgDn><Space>',
  },
  {
    name: 'a click on a code of the table makes it the current code',
    setup: `${enterEditor}<Tab>`,
    events: ClickCode(47),
    keys: `<Tab><Down><Down>${repeat('<Right>', 14)}`,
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

describe('the pointer in Chromium types the keys a hand would', () => {
  for (const c of CASES) {
    test(c.name, async () => {
      const save = 's<Enter>';
      const root = temporaryDir();
      fillDrive(root, c.sixFonts);
      const native = nativeScreens(`${c.setup}${c.keys}<Dump>${save}`, root);

      const files = temporaryDir();
      fillDrive(files, c.sixFonts);
      const context = await browser.newContext();
      const page = await openPage(context);
      await copyOntoDrive(page, readdirSync(files).map((name) => join(files, name)));
      await typeScript(page, c.setup);
      await point(page, c.events);
      const pointed = await pageScreen(page);
      await typeScript(page, save);
      assertSameScreens([pointed, await pageScreen(page)], native);
      await assertSameDrive(page, root);
      assert.deepEqual(page.errors, []);
      await context.close();
    });
  }

  test('the wheel moves a row in the table; a click on nothing does nothing', async () => {
    const root = temporaryDir();
    fillDrive(root, false);
    const native = nativeScreens(`${enterEditor}<Down><Down><Up><Up>`, root);
    const context = await browser.newContext();
    const page = await openPage(context);
    await copyOntoDrive(page, [join(root, 'roman.kdf')]);
    await typeScript(page, enterEditor);
    const { x, y } = await cellPoint(page, 50, 12);
    await page.mouse.move(x, y);
    // Two notches down, one up, and a touchpad's small steps that come to one row up.
    for (const deltaY of [100, 100, -100, -30, -30, -30, -30]) {
      await page.mouse.wheel(0, deltaY);
      await page.waitForFunction(() => window.fenroPage.waiting);
      await page.evaluate(() => window.fenroPage.whenIdle());
    }
    await point(page, [...Click(30, 15), ...Click(79, 3), ...Click(5, 0)]);
    assertSameScreens([await pageScreen(page)], native);
    await context.close();
  });
});

// A phone's screen: 390 CSS pixels wide, touch only.
const PHONE = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true,
  deviceScaleFactor: 3 };

async function noSidewaysScroll(page) {
  const widths = await page.evaluate(() => ({
    scroll: document.documentElement.scrollWidth, client: document.documentElement.clientWidth,
  }));
  assert.ok(widths.scroll <= widths.client,
    `the page is ${widths.scroll} px wide in a ${widths.client} px screen`);
}

describe('on a phone', () => {
  test('a whole session on taps alone: the title, a new font, dots set by taps, Save',
    async () => {
      // The same session by keys, headless: the dots the taps set, and a Save under the name.
      const root = temporaryDir();
      const native = nativeScreens('<Enter>new.kdf<Enter><Esc><Tab><Space>' +
        '<Down><Down><Right><Right><Right><Right><Right><Space>s<Enter>', root);

      const context = await browser.newContext(PHONE);
      const page = await openPage(context);
      const touchKey = (name) => page.locator('#touch-keys').getByRole('button', { name, exact: true });
      const tap = async (locator) => {
        await locator.tap();
        await page.evaluate(() => window.fenroPage.whenIdle());
      };
      const tapCell = async (column, row) => {
        const { x, y } = await cellPoint(page, column, row);
        await page.touchscreen.tap(x, y);
        await page.evaluate(() => window.fenroPage.whenIdle());
      };
      // Every key the touch screen lacks is there, by the name it has on a keyboard.
      for (const name of ['Esc', 'Tab', 'Enter', 'Space', 'Backspace', '←', '↑', '→', '↓', 'F1',
        'Ctrl-Break']) {
        assert.ok(await touchKey(name).isVisible(), `the ${name} button is shown`);
      }
      await tap(touchKey('Enter'));
      // The name, typed on the phone's keyboard into the field; a letter too many, taken back.
      await page.locator('#touch-typing').tap();
      await page.keyboard.insertText('new.kdfx');
      await page.evaluate(() => window.fenroPage.whenIdle());
      await tap(touchKey('Backspace'));
      await tap(touchKey('Enter'));
      await tap(touchKey('Esc'));
      await tapCell(3, 7);
      await tapCell(3 + 5, 7 + 2);
      // Save, its word found where the program drew it.
      const bar = await page.evaluate(() =>
        document.querySelector('#screen-text').textContent.split('\n')[2]);
      await tapCell([...bar].join('').indexOf('Save'), 2);
      await tap(touchKey('Enter'));
      assertSameScreens([await pageScreen(page)], native);
      await assertSameDrive(page, root);
      await noSidewaysScroll(page);
      assert.deepEqual(page.errors, []);
      await context.close();
    });

  test('the page fits 390 px with one file or several listed, the screen as wide as it can be',
    async () => {
      const context = await browser.newContext(PHONE);
      const page = await openPage(context);
      const files = temporaryDir();
      writeFileSync(join(files, 'a-rather-long-font-name-for-a-phone.kdf'), patternFont());
      await copyOntoDrive(page, [join(files, 'a-rather-long-font-name-for-a-phone.kdf')]);
      await noSidewaysScroll(page);
      fillDrive(files, true);
      await copyOntoDrive(page, SIX_FONTS.map((name) => join(files, `${name}.KDF`)));
      await noSidewaysScroll(page);
      const box = await page.locator('#screen').boundingBox();
      assert.ok(box.width >= 390 - 2 * 12 - 1, `the screen is ${box.width} px wide`);
      await context.close();
    });
});
