// What a new user meets: a heading, lines beside the screen on how to add a font and how to
// start one while C: holds none, the screen and the drive's controls in view at 1280 x 800, and
// the program's message lines (not the whole screen) in a polite live region.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { copyOntoDrive, launch, openPage, patternFont, temporaryDir } from './lib.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

// Elements not wholly inside the window.
const outOfView = (page, selectors) => page.evaluate((list) => list.filter((selector) => {
  const box = document.querySelector(selector).getBoundingClientRect();
  return box.width === 0 || box.top < 0 || box.left < 0 || box.bottom > innerHeight ||
    box.right > innerWidth;
}), selectors);

const CONTROLS = ['h1', '#screen', '#open-fonts', '#convert-font', '#backup'];

test('with C: empty the first steps show beside the screen, and go once a font is there', async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await openPage(context);
  const steps = page.locator('#first-steps');
  assert.equal(await steps.isVisible(), true);
  const text = await steps.textContent();
  for (const words of [/drop/, /Choose Files/, /type a name at the prompt/, /Esc on the message/]) {
    assert.match(text, words);
  }
  assert.deepEqual(await outOfView(page, [...CONTROLS, '#first-steps']), []);
  assert.equal(await page.evaluate(() => scrollY), 0);

  // A file that is no font leaves them; a font the program lists takes them away.
  const dir = temporaryDir();
  writeFileSync(join(dir, 'notes.txt'), 'not a font');
  writeFileSync(join(dir, 'roman.kdf'), patternFont());
  await copyOntoDrive(page, [join(dir, 'notes.txt')]);
  assert.equal(await steps.isVisible(), true);
  await copyOntoDrive(page, [join(dir, 'roman.kdf')]);
  assert.equal(await steps.isVisible(), false);
  assert.deepEqual(await outOfView(page, [...CONTROLS, '#files button[data-convert]']), []);
  await page.reload();
  await page.waitForFunction(() => window.fenroPage && window.fenroPage.ready);
  assert.equal(await steps.isVisible(), false, 'the font is still there after a reload');
  await context.close();
});

test('the live region gets the program\'s message lines as they change', async () => {
  const context = await browser.newContext();
  const page = await openPage(context);
  assert.equal(await page.getAttribute('#program-message', 'aria-live'), 'polite');
  const messages = () => page.$$eval('#program-message > div', (lines) => lines.map((l) => l.textContent));
  const waitFor = async (expected) => {
    await page.waitForFunction((lines) => JSON.stringify([...document.querySelectorAll(
      '#program-message > div')].map((l) => l.textContent)) === JSON.stringify(lines), expected,
    { timeout: 5000 }).catch(() => {});
    assert.deepEqual(await messages(), expected);
  };
  await waitFor(['FENRO Version 2.0 - Graphics Character Editor',
    'This editor is distributed with MORVA and', 'permits you to design your own font styles...',
    'Press Any Key to Continue']);
  await page.keyboard.press('Enter');
  await waitFor(['Enter Name of font ? <None Found>']);
  await page.keyboard.type('new');
  await page.keyboard.press('Enter');
  await waitFor(['Enter Name of font ? <None Found> new', '** Unable to read> C:\\NEW.KDF **',
    'Press [ESC] to Continue']);
  await page.keyboard.press('Escape');
  const editor = ['Copy Erase Pivot Del Ins Reverse Mirror View Save Get Undo Quit',
    'Char [ ☺ ] Ascii [ 1]'];
  await waitFor(editor);

  // Moving through the character table changes the status line, which is read; setting dots
  // in the grid changes no message line, and the region is left alone.
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowDown');
  await waitFor([editor[0], 'Char [ ↕ ] Ascii [ 18]']);
  await page.evaluate(() => {
    window.regionChanges = 0;
    new MutationObserver(() => ++window.regionChanges).observe(
      document.querySelector('#program-message'), { subtree: true, childList: true, characterData: true });
  });
  for (const key of ['Space', 'Space', 'Space']) {
    await page.keyboard.press(key);
    await page.evaluate(() => window.fenroPage.whenIdle());
  }
  await page.waitForTimeout(400);
  assert.equal(await page.evaluate(() => window.regionChanges), 0);
  await page.keyboard.press('q');
  await waitFor([editor[0], 'Char [ ↕ ] Ascii [ 18]', 'EXIT Editor ?', 'Yes No']);
  await context.close();
});
