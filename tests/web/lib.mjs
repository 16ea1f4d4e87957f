// What the page's tests share: Debian's Chromium through playwright-core, the page typed at by a
// key script as the headless front-end reads one, and the native program's dumps of the same run.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const sourceDir = resolve(here, '../..');
export const pageFile = resolve(process.env.FENRO_WEB_PAGE || join(sourceDir, 'build-web/fenro.html'));
export const fenro = resolve(process.env.FENRO_BINARY || join(sourceDir, 'build-ci/fenro'));
export const chromiumPath = process.env.FENRO_CHROMIUM || '/usr/bin/chromium';

export function launch() {
  return chromium.launch({ executablePath: chromiumPath });
}

export function temporaryDir() {
  return mkdtempSync(join(tmpdir(), 'fenro-web-'));
}

// A font whose every byte differs from its neighbours.
export function patternFont() {
  const bytes = Buffer.alloc(12288);
  for (let i = 0; i < bytes.length; ++i) bytes[i] = ((i * 7 + 3) % 251) + 1;
  return bytes;
}

// A new folder holding the pattern font as roman.kdf, for a native run or a copy onto C:.
export function patternFontRoot() {
  const root = temporaryDir();
  writeFileSync(join(root, 'roman.kdf'), patternFont());
  return root;
}

// Every file on C: as the tab's program sees it (a page's or an engine's tab): name to base64.
export const driveFiles = (tab) => tab.evaluate(() => {
  const files = {};
  for (const name of Module.fenroDrive.files()) {
    let text = '';
    for (const byte of FS.readFile(`/c/${name}`)) text += String.fromCharCode(byte);
    files[name] = btoa(text);
  }
  return files;
});

// The page from the file, with the address's query, once the program waits for its first key.
export async function openPage(context, query = '') {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.goto(pathToFileURL(pageFile).href + query);
  await waitIdle(page);
  return page;
}

export async function waitIdle(page) {
  await page.waitForFunction(() => window.fenroPage && window.fenroPage.ready);
  await page.evaluate(() => window.fenroPage.whenIdle());
}

// Copies files onto C: through the page's file input.
export async function copyOntoDrive(page, files) {
  const before = await page.locator('#files li').count();
  await page.setInputFiles('#open-fonts', files);
  await page.waitForFunction((n) => document.querySelectorAll('#files li').length >= n,
    before + files.length);
}

// The key names of a key script, as Playwright presses them.
const NAMES = {
  Enter: 'Enter', Esc: 'Escape', Tab: 'Tab', BS: 'Backspace', Space: 'Space', lt: '<',
  Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight', Home: 'Home',
  End: 'End', PgUp: 'PageUp', PgDn: 'PageDown', Ins: 'Insert', Del: 'Delete', 'S-Tab': 'Shift+Tab',
  'C-Left': 'Control+ArrowLeft', 'C-Right': 'Control+ArrowRight', 'C-End': 'Control+End',
  'C-PgUp': 'Control+PageUp', 'C-PgDn': 'Control+PageDown', Break: 'Control+Pause',
};

export function scriptKeys(script) {
  const keys = [];
  for (let at = 0; at < script.length;) {
    if (script[at] === '\n') {
      ++at;
    } else if (script[at] === '<') {
      const close = script.indexOf('>', at);
      const name = script.slice(at + 1, close);
      at = close + 1;
      if (name === 'Dump') keys.push(null);
      else if (/^F([1-9]|10)$/.test(name)) keys.push(name);
      else if (/^C-[A-Z]$/.test(name)) keys.push(`Control+Key${name[2]}`);
      else if (NAMES[name]) keys.push(NAMES[name]);
      else throw new Error(`no key for <${name}>`);
    } else {
      keys.push(script[at]);
      ++at;
    }
  }
  return keys;
}

// What the page shows now: the form, the canvas's size, the text rows, the cursor, and in
// graphics which dots are lit, as rows of # and . the way a dump has them.
export async function pageScreen(page) {
  return page.evaluate(() => {
    const canvas = document.querySelector('#screen');
    const screen = {
      form: canvas.dataset.form,
      width: canvas.width,
      height: canvas.height,
      cursor: canvas.dataset.cursor,
      shape: canvas.dataset.shape,
    };
    if (screen.form === 'text') {
      screen.rows = document.querySelector('#screen-text').textContent.split('\n').slice(0, 25);
    } else {
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const rows = [];
      for (let y = 0; y < canvas.height; ++y) {
        let row = '';
        for (let x = 0; x < canvas.width; ++x) {
          const p = (y * canvas.width + x) * 4;
          row += pixels[p] || pixels[p + 1] || pixels[p + 2] ? '#' : '.';
        }
        rows.push(row);
      }
      screen.rows = rows;
    }
    return screen;
  });
}

// Types the script at the page, waiting after each key until the program waits for the next;
// returns the screens at each <Dump> and at the end, as the headless front-end dumps them.
export async function typeScript(page, script) {
  const screens = [];
  for (const key of scriptKeys(script)) {
    if (key === null) {
      screens.push(await pageScreen(page));
      continue;
    }
    if (/^[^\x00-\x7f]$/u.test(key)) {
      // A letter of no key on the US layout Playwright types with, as another keyboard gives it.
      await page.evaluate((ch) => document.querySelector('#screen').dispatchEvent(
        new KeyboardEvent('keydown', { key: ch, bubbles: true, cancelable: true })), key);
    } else {
      await page.keyboard.press(key);
    }
    await page.evaluate(() => window.fenroPage.whenIdle());
  }
  // The headless front-end dumps the display once more when the script runs out, not after a
  // run that ended by itself.
  if (await page.evaluate(() => window.fenroPage.running)) screens.push(await pageScreen(page));
  return screens;
}

// The native program's headless run of the script on root: its dumps as screens.
export function nativeScreens(script, root, options = []) {
  const dir = temporaryDir();
  writeFileSync(join(dir, 'keys'), script);
  try {
    execFileSync(fenro, ['--root', root, '--keys', join(dir, 'keys'), '--dump', join(dir, 'dump'),
      ...options], { stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (error) {
    if (error.status !== 3) throw error;  // the script ran out
  }
  return parseDumps(readFileSync(join(dir, 'dump'), 'utf8'));
}

export function parseDumps(text) {
  return text.split(/^(?=screen )/m).filter(Boolean).map((dump) => {
    const lines = dump.split('\n');
    const header = lines[0];
    const text = /^screen text 80x25 cursor (\d+,\d+) shape ([0-9A-F]{4})$/.exec(header);
    if (text) {
      return { form: 'text', width: 720, height: 400, cursor: text[1], shape: text[2],
        rows: lines.slice(2, 27), attrs: lines.slice(27, 52) };
    }
    const graphics = /^screen graphics (\d+)x(\d+)/.exec(header);
    const width = Number(graphics[1]);
    const height = Number(graphics[2]);
    return { form: width === 640 ? 'cga' : 'hercules', width, height,
      rows: lines.slice(2, 2 + height) };
  });
}

// The bytes of a download started by clicking the element.
export async function downloadBytes(page, selector) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
}

// The pixels of PNG bytes as the browser decodes them, as grey levels.
export async function pngGreys(page, bytes) {
  return page.evaluate(async (base64) => {
    const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([data], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const pixels = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const greys = [];
    for (let i = 0; i < pixels.length; i += 4) greys.push(pixels[i]);
    return { width: bitmap.width, height: bitmap.height, greys: greys.join(',') };
  }, Buffer.from(bytes).toString('base64'));
}

// The page's screens are the headless run's: as many, each of the same form and size, cursor and
// contents.
export function assertSameScreens(web, native) {
  assert.equal(web.length, native.length, 'as many screens as the headless run dumps');
  web.forEach((screen, i) => {
    const expected = native[i];
    const where = `screen ${i + 1}`;
    assert.deepEqual([screen.form, screen.width, screen.height],
      [expected.form, expected.width, expected.height], `${where}: form and canvas size`);
    if (screen.form === 'text') {
      assert.deepEqual([screen.cursor, screen.shape], [expected.cursor, expected.shape],
        `${where}: cursor`);
    }
    assert.deepEqual(screen.rows, expected.rows, `${where}: contents`);
  });
}

// The colours each text cell of the canvas shows, as sets of "rrggbb", row by row.
export async function cellColours(page) {
  return page.evaluate(() => {
    const canvas = document.querySelector('#screen');
    const pixels = canvas.getContext('2d').getImageData(0, 0, 720, 400).data;
    const cells = [];
    for (let row = 0; row < 25; ++row) {
      for (let column = 0; column < 80; ++column) {
        const colours = new Set();
        for (let y = 0; y < 16; ++y) {
          for (let x = 0; x < 9; ++x) {
            const p = ((row * 16 + y) * 720 + column * 9 + x) * 4;
            colours.add([0, 1, 2].map((i) => pixels[p + i].toString(16).padStart(2, '0')).join(''));
          }
        }
        cells.push([...colours].sort());
      }
    }
    return cells;
  });
}
