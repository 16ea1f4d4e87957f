// The page in Chromium with the wheel, and on a phone-sized touch screen: a whole session runs on
// taps alone, giving the screen and the font the headless run of the same keys gives, and the
// page never scrolls sideways. (Clicks and drags in every engine: pointer_engines.test.mjs.)
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  assertSameScreens, copyOntoDrive, launch, nativeScreens, openPage, pageScreen, patternFont,
  temporaryDir, typeScript,
} from './lib.mjs';
import { assertSameDrive, cellPoint, Click, enterEditor, fillDrive, SIX_FONTS } from './pointer_cases.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

// The mouse's buttons and moves, one at a time, each once the program has taken the last.
async function point(page, events) {
  for (const event of events) {
    const { x, y } = await cellPoint(page, event.column, event.row);
    await page.mouse.move(x, y);
    if (event.action === 'press') await page.mouse.down();
    if (event.action === 'release') await page.mouse.up();
    await page.evaluate(() => window.fenroPage.whenIdle());
  }
}

describe('the wheel in Chromium', () => {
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
