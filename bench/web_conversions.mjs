#!/usr/bin/env node
// Each conversion's time in the page (Debian's headless Chromium) against the native command's:
// opening a font as a KDF (in the page: the chosen file unpacked, converted and kept on C:; native:
// `fenro --convert SOURCE OUT.kdf`, its process start and safe write included), and each download
// of a KDF (in the page: the conversion the button runs; native: `fenro --convert FONT.kdf
// OUT.EXT`). Medians of a number of runs each, after the conversions' module has loaded, whose
// first load is timed on its own. Also the size of the page's files, raw and gzipped.
//   node bench/web_conversions.mjs   (needs tests/web's npm packages; FENRO_WEB_PAGE names
//   another page than build-web/fenro.html, FENRO_BINARY another native program)
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { gzipSync } from 'node:zlib';

import {
  fenro, launch, openPage, pageFile, patternFont, temporaryDir,
} from '../tests/web/lib.mjs';

const runs = 15;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function nativeTime(args) {
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const start = performance.now();
    execFileSync(fenro, ['--convert', ...args], { stdio: 'ignore' });
    times.push(performance.now() - start);
  }
  return median(times);
}

const dir = temporaryDir();
const kdf = join(dir, 'roman.kdf');
writeFileSync(kdf, patternFont());

const opens = [
  ['/usr/share/consolefonts/CyrKoi-VGA16.psf.gz', ['--codepage', 'KOI8-R']],
  ['/usr/share/consolefonts/CyrSlav-VGA16.psf.gz', ['--codepage', 'CP866']],
  ['/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz', ['--codepage', 'ISO-8859-1']],
  ['/usr/share/wine/fonts/vgafix.fon', []],
  ['/usr/share/fonts/opentype/terminus/terminus-normal.otb', ['--codepage', 'KOI8-R']],
  ['/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf', ['--crop', '--size', '10x16']],
];
const downloads = ['psf', 'bdf', 'hex', 'ttf', 'otb', 'png'];
const downloadOptions = ['--codepage', 'KOI8-R', '--size', '8x16', '--crop'];

const browser = await launch();
const context = await browser.newContext();
const page = await openPage(context);

const loadTime = await page.evaluate(async () => {
  const start = performance.now();
  await window.fenroPage.conversions();
  return performance.now() - start;
});

const rows = [];
for (const [font, options] of opens) {
  const bytes = readFileSync(font).toString('base64');
  const inPage = await page.evaluate(async ([base64, name, args, count]) => {
    const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const times = [];
    for (let i = 0; i < count; ++i) {
      const file = new File([data], name);
      const start = performance.now();
      await window.fenroPage.openAsKdf(file, args);
      times.push(performance.now() - start);
    }
    return times.sort((a, b) => a - b)[Math.floor(count / 2)];
  }, [bytes, basename(font), options, runs]);
  rows.push([`open ${basename(font)} ${options.join(' ')}`.trim(), inPage,
    nativeTime([font, join(dir, 'out.kdf'), ...options])]);
}
for (const format of downloads) {
  const inPage = await page.evaluate(async ([base64, target, args, count]) => {
    const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const times = [];
    for (let i = 0; i < count; ++i) {
      const start = performance.now();
      const result = await window.fenroPage.convert(data, 'roman.kdf', target, args);
      if (!result.ok) throw new Error(result.message);
      times.push(performance.now() - start);
    }
    return times.sort((a, b) => a - b)[Math.floor(count / 2)];
  }, [readFileSync(kdf).toString('base64'), `roman.${format}`, downloadOptions, runs]);
  rows.push([`download ${format.toUpperCase()} ${downloadOptions.join(' ')}`, inPage,
    nativeTime([kdf, join(dir, `out.${format}`), ...downloadOptions])]);
}
await browser.close();

const ms = (value) => `${value.toFixed(1)} ms`;
console.log(`conversions' module, first load in the page: ${ms(loadTime)}`);
console.log('conversion | page | native (process included)');
for (const [name, inPage, native] of rows) console.log(`${name} | ${ms(inPage)} | ${ms(native)}`);

const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
const sizes = (path) => {
  const bytes = readFileSync(path);
  return `${kib(bytes.length)} raw, ${kib(gzipSync(bytes, { level: 9 }).length)} gzipped`;
};
console.log(`single file ${basename(pageFile)}: ${sizes(pageFile)}`);
const site = join(dirname(pageFile), 'site');
for (const name of readdirSync(site).sort()) {
  if (statSync(join(site, name)).isFile()) console.log(`site/${name}: ${sizes(join(site, name))}`);
}
