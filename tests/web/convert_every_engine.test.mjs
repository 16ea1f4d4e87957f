// Conversions in Chromium, Firefox and WebKit: a font chosen in the conversion input under the
// code page of the select opens as the KDF `fenro --convert` writes, each of the KDF's buttons
// downloads what the command writes from it under the address's code page and the cell in #size,
// and the editor under ?codepage=CP866 shows the headless run's screens. Each scenario runs in
// every engine of FENRO_ENGINES.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { chooseFiles, engineNames, launchEngine } from './engines.mjs';
import {
  assertSameScreens, fenro, nativeScreens, pageScreen, patternFont, patternFontRoot, pngGreys,
  scriptKeys, temporaryDir,
} from './lib.mjs';

const LIMIT = { timeout: 120000 };
const SIZE = '8x16';

// The fonts, each under the code page it is opened and downloaded in.
const CASES = [
  ['/usr/share/consolefonts/CyrKoi-VGA16.psf.gz', 'KOI8-R'],
  ['/usr/share/consolefonts/CyrSlav-VGA16.psf.gz', 'CP866'],
  ['/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz', 'ISO-8859-1'],
];
// The buttons' formats; the PNG specimen is compared by its pixels, as engines encode it their way.
const FORMATS = ['psf', 'bdf', 'hex', 'ttf', 'otb', 'png'];

const dir = temporaryDir();

function convert(source, target, options) {
  execFileSync(fenro, ['--convert', source, target, ...options], { stdio: ['ignore', 'pipe', 'pipe'] });
  return readFileSync(target);
}

// What the command writes for each case, made once for every engine: the KDF it opens as, and
// the KDF in each format under the same code page and cell.
const expected = CASES.map(([font, codePage]) => {
  const name = basename(font).replace(/\.\w+\.gz$/, '');
  const kdf = join(dir, `${name}.kdf`);
  const formats = {};
  convert(font, kdf, ['--codepage', codePage]);
  for (const format of FORMATS) {
    formats[format] = convert(kdf, join(dir, `${name}.${format}`), ['--codepage', codePage, '--size', SIZE]);
  }
  return { font, codePage, name, kdf: readFileSync(kdf), formats };
});

// A choice in a control of the page, as the user's typing or picking ends in its events.
const choose = (tab, selector, value) => tab.evaluate(({ selector: s, value: v }) => {
  const element = document.querySelector(s);
  element.value = v;
  element.dispatchEvent(new Event('input', { bubbles: true }));
  element.dispatchEvent(new Event('change', { bubbles: true }));
}, { selector, value });

// From now on the tab's downloads are kept in the page rather than saved, in every engine alike:
// each click on a link with a download name (the user's, or the page's own link.click()) is
// stopped, and the bytes behind the link read at once, before the page lets its address go.
const keepDownloads = (tab) => tab.evaluate(() => {
  window.fenroDownloads = [];
  document.addEventListener('click', (e) => {
    const link = e.target.closest && e.target.closest('a[download]');
    if (!link) return;
    e.preventDefault();
    const name = link.download;
    window.fenroDownloads.push(fetch(link.href).then((r) => r.arrayBuffer()).then((buffer) => {
      let text = '';
      for (const byte of new Uint8Array(buffer)) text += String.fromCharCode(byte);
      return { name, data: btoa(text) };
    }));
  }, true);
});

// Clicks the element; the one download it starts, as {name, bytes}.
async function downloadBytes(tab, selector) {
  await tab.evaluate(() => { window.fenroDownloads.length = 0; });
  await tab.click(selector);
  await tab.waitFor(() => window.fenroDownloads.length > 0, null, `a download from ${selector}`);
  const got = await tab.evaluate(async () => {
    const all = await Promise.all(window.fenroDownloads);
    return { count: all.length, ...all[0] };
  });
  assert.equal(got.count, 1, `one download from ${selector}`);
  return { name: got.name, bytes: Buffer.from(got.data, 'base64') };
}

const waitListed = (tab, name) => tab.waitFor((n) =>
  document.querySelector(`#files a[download="${n}"]`) !== null, name, `${name} listed`);

// The editor's keys under CP866: Cyrillic at the prompt and in the preview.
const CYRILLIC_SCRIPT = '<Dump><Enter>ДОМ<Dump><BS><BS><BS>roman.kdf<Enter>v<Dump>14<Enter>Щука ёж<Dump>'
  + '<Enter><Dump>';

for (const engineName of engineNames) {
  describe(engineName, () => {
    let engine;
    before(async () => { engine = await launchEngine(engineName); });
    after(async () => { await engine.close(); });

    for (const { font, codePage, name, kdf, formats } of expected) {
      test(`${basename(font)} chosen under ${codePage} opens as the command's KDF, whose buttons `
        + `download what the command writes from it at ${SIZE}`, LIMIT, async () => {
        const profile = await engine.profile();
        const opening = await profile.open();
        await opening.idle();
        await choose(opening, '#codepage', codePage);
        await chooseFiles(opening, [{ name: basename(font), data: readFileSync(font).toString('base64') }],
          '#convert-font');
        // The opening's note comes after its link, and moves the list down.
        await opening.waitFor((n) => document.querySelector('#convert-notes').textContent
          .startsWith(`Opened as ${n}.`), `${name}.kdf`, 'the note of the opening');
        await waitListed(opening, `${name}.kdf`);
        await keepDownloads(opening);
        const link = `a[download="${name}.kdf"]`;
        assert.deepEqual((await downloadBytes(opening, `#files ${link}`)).bytes, kdf, `${name}.kdf`);

        // Another tab on the same C:, the code page from its address.
        const tab = await profile.open(`/fenro.html?codepage=${codePage}`);
        await tab.idle();
        await waitListed(tab, `${name}.kdf`);
        await choose(tab, '#size', SIZE);
        await keepDownloads(tab);
        for (const format of FORMATS) {
          const label = `${name}.kdf as ${format} under ${codePage}`;
          const got = await downloadBytes(tab,
            `#files li:has(${link}) button[data-convert="${format}"]`);
          assert.equal(got.name, `${name}.${format}`, label);
          if (format === 'png') {
            assert.deepEqual(await pngGreys(tab, got.bytes), await pngGreys(tab, formats.png), label);
          } else {
            assert.deepEqual(got.bytes, formats[format], label);
          }
        }
        await profile.close();
      });
    }

    test('under ?codepage=CP866 the editor shows the headless run\'s screens for the same keys, '
      + 'Cyrillic typed at the prompt and in the preview', LIMIT, async () => {
      const root = patternFontRoot();
      const native = nativeScreens(CYRILLIC_SCRIPT, root, ['--codepage', 'CP866']);
      const profile = await engine.profile();
      const tab = await profile.open('/fenro.html?codepage=CP866');
      await tab.idle();
      assert.equal(await tab.evaluate(() => window.fenroPage.screenCodePage), 'CP866');
      await chooseFiles(tab, [{ name: 'roman.kdf', data: patternFont().toString('base64') }]);
      const screens = [];
      for (const key of scriptKeys(CYRILLIC_SCRIPT)) {
        if (key === null) {
          screens.push(await pageScreen(tab));
        } else if (/^[^\x00-\x7f]$/u.test(key)) {
          // A letter of no key on the US layout the drivers type with, as another keyboard gives it.
          await tab.evaluate((ch) => document.querySelector('#screen').dispatchEvent(
            new KeyboardEvent('keydown', { key: ch, bubbles: true, cancelable: true })), key);
          await tab.idle();
        } else {
          await tab.type([key === ' ' ? 'Space' : key]);
        }
      }
      screens.push(await pageScreen(tab));
      assert.match(screens[1].rows.join('\n'), /ДОМ/);
      assertSameScreens(screens, native);
      await profile.close();
    });
  });
}
