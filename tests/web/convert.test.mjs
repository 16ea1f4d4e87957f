// Conversions in the page give what `fenro --convert` gives: a PSF (gzipped too), BDF or .hex
// font opened as a KDF on C:, and a KDF downloaded as PSF, BDF, .hex or the PNG specimen.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, readFileSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  copyOntoDrive, downloadBytes, fenro, launch, openPage, patternFont, pngGreys, temporaryDir,
} from './lib.mjs';

let browser;
let page;
let context;
const dir = temporaryDir();

function convert(input, output) {
  execFileSync(fenro, ['--convert', input, output], { stdio: ['ignore', 'pipe', 'pipe'] });
  return readFileSync(output);
}

before(async () => {
  browser = await launch();
  context = await browser.newContext();
  page = await openPage(context);
  writeFileSync(join(dir, 'roman.kdf'), patternFont());
  await copyOntoDrive(page, [join(dir, 'roman.kdf')]);
});
after(async () => { await browser.close(); });

// Opens the file through the page's conversion input; the bytes of the KDF it put on C:.
async function openAsKdf(file, name) {
  await page.setInputFiles('#convert-font', file);
  await page.waitForFunction((n) => document.querySelector(`#files a[download="${n}"]`), name);
  return (await downloadBytes(page, `#files a[download="${name}"]`)).bytes;
}

test('PSF, gzipped PSF, BDF and .hex fonts open as the KDF the command makes', async () => {
  // Fonts of each format, made from the pattern by the command; and a console font of the system.
  const psf = join(dir, 'frompsf.psf');
  const bdf = join(dir, 'frombdf.bdf');
  const hex = join(dir, 'fromhex.hex');
  convert(join(dir, 'roman.kdf'), psf);
  convert(join(dir, 'roman.kdf'), bdf);
  convert(join(dir, 'roman.kdf'), hex);
  const consoleFont = join(dir, 'Lat15-VGA16.psf.gz');
  copyFileSync('/usr/share/consolefonts/Lat15-VGA16.psf.gz', consoleFont);
  for (const [file, name] of [[psf, 'frompsf.kdf'], [bdf, 'frombdf.kdf'], [hex, 'fromhex.kdf'],
    [consoleFont, 'Lat15-VGA16.kdf']]) {
    const expected = convert(file, join(dir, `expected-${name}`));
    assert.deepEqual(await openAsKdf(file, name), expected, name);
  }
  assert.match(await page.textContent('#convert-notes'), /Opened as Lat15-VGA16\.kdf/);
});

test('a file that is no font is refused with the reader\'s message, and nothing lands on C:',
  async () => {
    const bad = join(dir, 'bad.bdf');
    writeFileSync(bad, 'STARTFONT 2.1\nnonsense\n');
    const before = await page.locator('#files li').count();
    await page.setInputFiles('#convert-font', bad);
    await page.waitForFunction(() => /bad\.bdf:/.test(document.querySelector('#convert-notes').textContent));
    assert.equal(await page.locator('#files li').count(), before);
  });

test('a KDF downloads as the PSF, BDF and .hex the command writes, and as its PNG specimen',
  async () => {
    const item = '#files li:has(a[download="roman.kdf"])';
    for (const format of ['psf', 'bdf', 'hex']) {
      const got = await downloadBytes(page, `${item} button[data-convert="${format}"]`);
      assert.equal(got.name, `roman.${format}`);
      assert.deepEqual(got.bytes, convert(join(dir, 'roman.kdf'), join(dir, `expected.${format}`)),
        format);
    }
    const png = await downloadBytes(page, `${item} button[data-convert="png"]`);
    assert.equal(png.name, 'roman.png');
    const expected = convert(join(dir, 'roman.kdf'), join(dir, 'expected.png'));
    assert.deepEqual(await pngGreys(page, png.bytes), await pngGreys(page, expected),
      'the specimen\'s pixels');
  });

// A font opened through the page's own call, with the command line's options; the KDF it put on
// C:, as its link on the page holds it.
async function openWithOptions(file, options) {
  const opened = await page.evaluate(async ([base64, name, args]) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    try {
      return (await window.fenroPage.openAsKdf(new File([bytes], name), args)).name;
    } catch (error) {
      return `error: ${error.message}`;
    }
  }, [readFileSync(file).toString('base64'), basename(file), options]);
  assert.doesNotMatch(opened, /^error/);
  const base64 = await page.evaluate(async (name) => {
    const link = document.querySelector(`#files a[download="${name}"]`);
    const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    return btoa(String.fromCharCode(...bytes));
  }, opened);
  return Buffer.from(base64, 'base64');
}

test('console fonts, PCF (gzipped too), FON, OTB and TTF (these through the page\'s FreeType) open '
  + 'as the command makes them, under the code page and cell asked for', async () => {
  const cases = [
    ['/usr/share/consolefonts/CyrKoi-VGA16.psf.gz', ['--codepage', 'KOI8-R']],
    ['/usr/share/consolefonts/CyrSlav-VGA16.psf.gz', ['--codepage', 'CP866']],
    ['/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz', ['--codepage', 'ISO-8859-1']],
    ['/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz', ['--codepage', 'cp850']],
    ['/usr/share/wine/fonts/vgafix.fon', []],
    ['/usr/share/fonts/opentype/terminus/terminus-normal.otb', ['--codepage', 'KOI8-R']],
    ['/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf', ['--crop', '--size', '10x16']],
  ];
  for (const [font, options] of cases) {
    const expected = join(dir, 'expected-freetype.kdf');
    execFileSync(fenro, ['--convert', font, expected, ...options], { stdio: 'ignore' });
    assert.deepEqual(await openWithOptions(font, options), readFileSync(expected),
      `${font} ${options.join(' ')}`);
  }
});

test('every format the page writes is the bytes the command writes, under three code pages and a '
  + 'cell asked for (PNG: the same pixels)', async () => {
  const kdf = join(dir, 'roman.kdf');
  const formats = ['psf', 'bdf', 'hex', 'ttf', 'otb', 'png'];
  for (const codePage of ['CP437', 'KOI8-R', 'ISO-8859-1']) {
    const options = ['--codepage', codePage, '--size', '8x16', '--crop'];
    for (const format of formats) {
      const expected = join(dir, `expected-${codePage}.${format}`);
      execFileSync(fenro, ['--convert', kdf, expected, ...options], { stdio: 'ignore' });
      const got = await page.evaluate(async ([base64, target, args]) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const result = await window.fenroPage.convert(bytes, 'roman.kdf', target, args);
        return {
          ok: result.ok, message: result.message, bytes: Array.from(result.bytes),
          width: result.width, height: result.height,
        };
      }, [readFileSync(kdf).toString('base64'), `roman.${format}`, options]);
      assert.ok(got.ok, got.message);
      const label = `${format} under ${codePage}`;
      if (format === 'png') {
        assert.deepEqual({ width: got.width, height: got.height, greys: got.bytes.join(',') },
          await pngGreys(page, readFileSync(expected)), label);
      } else {
        assert.deepEqual(Buffer.from(got.bytes), readFileSync(expected), label);
      }
    }
  }
});

test('under the code page chosen in the page and the cell in #size, each file\'s buttons download '
  + 'what the command writes: a console font opened as a KDF and the font itself copied onto C:',
async () => {
  const cases = [
    ['CyrKoi-VGA16', 'KOI8-R'], ['CyrSlav-VGA16', 'CP866'], ['Lat2-VGA16', 'ISO-8859-2'],
  ];
  const labels = { psf: 'PSF', bdf: 'BDF', hex: '.hex', png: 'PNG', ttf: 'TTF', otb: 'OTB' };
  for (const [font, codePage] of cases) {
    const psf = join(dir, `${font}.psf.gz`);
    copyFileSync(`/usr/share/consolefonts/${font}.psf.gz`, psf);
    await page.selectOption('#codepage', codePage);
    const kdf = join(dir, `expected-${font}.kdf`);
    execFileSync(fenro, ['--convert', psf, kdf, '--codepage', codePage], { stdio: 'ignore' });
    assert.deepEqual(await openAsKdf(psf, `${font}.kdf`), readFileSync(kdf), `${font}.kdf`);
    await copyOntoDrive(page, [psf]);
    for (const [source, name] of [[kdf, `${font}.kdf`], [psf, `${font}.psf.gz`]]) {
      // A page of its own for each file's downloads, the code page from the address: Chromium
      // stops a page's long run of downloads in quick succession.
      const downloads = await openPage(context, `?codepage=${codePage}`);
      await downloads.fill('#size', '8x16');
      const item = `#files li:has(a[download="${name}"])`;
      const buttons = await downloads.$$eval(`${item} button[data-convert]`,
        (all) => all.map((button) => [button.dataset.convert, button.textContent]));
      assert.deepEqual(Object.fromEntries(buttons), labels, `${name}'s buttons`);
      for (const format of Object.keys(labels)) {
        const label = `${name} as ${format} under ${codePage}`;
        const expected = join(dir, `expected-${font}-${name.length}.${format}`);
        execFileSync(fenro, ['--convert', source, expected, '--codepage', codePage, '--size', '8x16'],
          { stdio: 'ignore' });
        const got = await downloadBytes(downloads, `${item} button[data-convert="${format}"]`);
        assert.equal(got.name, `${font}.${format}`, label);
        if (format === 'png') {
          assert.deepEqual(await pngGreys(downloads, got.bytes),
            await pngGreys(downloads, readFileSync(expected)), label);
        } else {
          assert.deepEqual(got.bytes, readFileSync(expected), label);
        }
      }
      assert.deepEqual(downloads.errors, []);
      await downloads.close();
    }
  }
  await page.selectOption('#codepage', 'CP437');
});

test('a cell the command refuses is refused with its words, and nothing downloads', async () => {
  await page.fill('#size', 'abc');
  let downloads = 0;
  const counted = () => { ++downloads; };
  page.on('download', counted);
  await page.click('#files li:has(a[download="roman.kdf"]) button[data-convert="psf"]');
  await page.waitForFunction(() => /--size/.test(document.querySelector('#convert-notes').textContent));
  assert.equal(await page.textContent('#convert-notes'),
    'roman.kdf: option --size takes WIDTHxHEIGHT, 1-24 x 1-16 dots, such as 8x16, not \'abc\'');
  page.off('download', counted);
  assert.equal(downloads, 0);
  await page.fill('#size', '');
});
