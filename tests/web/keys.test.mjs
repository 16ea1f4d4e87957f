// The page's keys: the terminal front-end's key table from keyboard events, characters through
// code page 437, and Ctrl-Break from the keyboard and the button, after which the page offers a
// new run.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launch, openPage, waitIdle } from './lib.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

const EXTENDED = 0x100;
const CHARACTER = 0x10000;

// Keys as Playwright presses them, and what the machine gets: an extended key's scan code, a
// control code, or a character to be taken through code page 437.
const TABLE = [
  ['ArrowUp', EXTENDED + 72], ['ArrowDown', EXTENDED + 80], ['ArrowLeft', EXTENDED + 75],
  ['ArrowRight', EXTENDED + 77], ['Home', EXTENDED + 71], ['End', EXTENDED + 79],
  ['PageUp', EXTENDED + 73], ['PageDown', EXTENDED + 81], ['Insert', EXTENDED + 82],
  ['Delete', EXTENDED + 83], ['F1', EXTENDED + 59], ['F10', EXTENDED + 68],
  ['F12', EXTENDED + 134], ['Shift+Tab', EXTENDED + 15],
  ['Control+ArrowLeft', EXTENDED + 115], ['Control+ArrowRight', EXTENDED + 116],
  ['Control+End', EXTENDED + 117], ['Control+Home', EXTENDED + 119],
  ['Control+PageUp', EXTENDED + 132], ['Control+PageDown', EXTENDED + 118],
  ['Alt+KeyX', EXTENDED + 45], ['Alt+KeyA', EXTENDED + 30],
  ['Numpad8', EXTENDED + 72],  // the keypad as Playwright has it, without Num Lock
  ['Enter', 13], ['Escape', 27], ['Backspace', 8], ['Tab', 9],
  ['Control+KeyA', 1], ['Control+KeyZ', 26],
  ['a', CHARACTER + 0x61], ['A', CHARACTER + 0x41], ['<', CHARACTER + 0x3c],
  ['\\', CHARACTER + 0x5c], ['Space', CHARACTER + 0x20],
  ['Control+Pause', -1], ['Control+Backslash', -1],
];

test('keyboard events give the terminal front-end\'s keys', async () => {
  const context = await browser.newContext();
  const page = await openPage(context);
  await page.evaluate(() => {
    window.fenroPage.push = (event) => window.pushed.push(event);
    window.pushed = [];
  });
  for (const [key] of TABLE) await page.keyboard.press(key);
  const pushed = await page.evaluate(() => window.pushed);
  assert.deepEqual(pushed.map((event, i) => [TABLE[i][0], event]), TABLE);

  // The function keys as buttons, for those a browser keeps; and the Ctrl-Break button.
  await page.evaluate(() => { window.pushed = []; });
  await page.click('#function-keys button[data-key="F1"]');
  await page.click('#function-keys button[data-key="F10"]');
  await page.click('#break');
  assert.deepEqual(await page.evaluate(() => window.pushed), [EXTENDED + 59, EXTENDED + 68, -1]);
  await context.close();
});

test('keys the browser keeps are left to it, and the machine sees none of them', async () => {
  const context = await browser.newContext();
  const page = await openPage(context);
  const prevented = await page.evaluate(() => {
    const events = [
      new KeyboardEvent('keydown', { code: 'ShiftLeft', key: 'Shift', shiftKey: true, cancelable: true }),
      new KeyboardEvent('keydown', { code: 'KeyC', key: 'c', metaKey: true, cancelable: true }),
    ];
    return events.map((event) => !document.dispatchEvent(event));
  });
  assert.deepEqual(prevented, [false, false]);
  await context.close();
});

async function ended(page) {
  await page.waitForSelector('#ended:not([hidden])');
  return page.textContent('#ended-text');
}

test('Ctrl+Pause and the button end the run with Ctrl-Break, and the page starts it again',
  async () => {
    const context = await browser.newContext();
    const page = await openPage(context);
    await page.keyboard.press('Control+Pause');
    assert.match(await ended(page), /exit code 130/);
    assert.equal(await page.evaluate(() => window.fenroPage.exitCode), 130);

    await page.click('#restart');
    await waitIdle(page);
    assert.ok(await page.isHidden('#ended'));
    assert.match(await page.textContent('#screen-text'), /Press Any Key to Continue/);
    await page.keyboard.press('Enter');
    await page.evaluate(() => window.fenroPage.whenIdle());
    await page.click('#break');
    assert.match(await ended(page), /exit code 130/);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

test('the alert sounds through the page\'s speaker', async () => {
  const context = await browser.newContext();
  const page = await openPage(context);
  // A name that cannot be read: the program sounds its alert with the message.
  for (const key of ['Enter', 'x', 'Enter']) {
    await page.keyboard.press(key);
    await page.evaluate(() => window.fenroPage.whenIdle());
  }
  const tones = await page.evaluate(() => window.fenroPage.tones);
  assert.ok(tones.some((frequency) => frequency > 0), `tones ${tones}`);
  assert.equal(tones[tones.length - 1], 0, 'and falls silent');
  await context.close();
});
