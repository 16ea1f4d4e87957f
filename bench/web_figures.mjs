#!/usr/bin/env node
// Figures of the page in Debian's headless Chromium: how soon it is ready from a cold start (a
// new browser profile each time, from navigation to the program waiting at its title screen),
// how long a key takes to reach the screen (keydown to the next frame the browser draws after
// the program presented), how long 500 fonts take to copy onto C:, how long a Save takes from
// its Enter to its data in the browser's storage with 1, 100 and 1,000 files on C:, and the
// single file's size raw and gzipped.
//   node bench/web_figures.mjs [build-web/fenro.html]   (needs tests/web's npm packages)
import { readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

import {
  copyOntoDrive, launch, openPage, pageFile as defaultPage, patternFont, temporaryDir, typeScript,
} from '../tests/web/lib.mjs';

const pageFile = resolve(process.argv[2] || defaultPage);
const url = pathToFileURL(pageFile).href;
const starts = 10;
const keys = 300;

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

const browser = await launch();

// Ready: navigation start to the first wait for a key, in the page's own clock.
const ready = [];
for (let i = 0; i < starts; ++i) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.fenroPage && window.fenroPage.ready &&
    window.fenroPage.waiting);
  ready.push(await page.evaluate(() => window.fenroPage.readyAt));
  await context.close();
}

// Key to screen, in the editor: the table's choice moved right and left, which redraws the glyph.
const context = await browser.newContext();
const page = await openPage(context);
const dir = temporaryDir();
writeFileSync(join(dir, 'roman.kdf'), patternFont());
await copyOntoDrive(page, [join(dir, 'roman.kdf')]);
await typeScript(page, '<Enter>roman.kdf<Enter>');
await page.evaluate(() => {
  const fenro = window.fenroPage;
  fenro.samples = [];
  fenro.presented = [];
  fenro.onPresent = () => {
    const key = fenro.lastKeyTime;
    fenro.presented.push(performance.now() - key);
    requestAnimationFrame(() => fenro.samples.push(performance.now() - key));
  };
});
for (let i = 0; i < keys; ++i) {
  await page.keyboard.press(i % 2 === 0 ? 'ArrowRight' : 'ArrowLeft');
  await page.waitForFunction((n) => window.fenroPage.samples.length > n, i);
}
const samples = await page.evaluate(() => window.fenroPage.samples);
const presented = await page.evaluate(() => window.fenroPage.presented);
await context.close();

// 500 fonts chosen at once (of 999 made, for the saves below) in the file input: from the choice to all of them listed, kept.
const fontsDir = temporaryDir();
const fonts = [];
for (let i = 0; i < 999; ++i) {
  fonts.push(join(fontsDir, `F${String(i).padStart(3, '0')}.KDF`));
  writeFileSync(fonts[i], patternFont());
}
const copyContext = await browser.newContext();
const copyPage = await openPage(copyContext);
const copyStart = performance.now();
await copyOntoDrive(copyPage, fonts.slice(0, 500));
const copyTime = performance.now() - copyStart;
await copyContext.close();

// A Save with n files on C: from the Enter that ends its name to the storage's word that the
// file is in it, in the page's own clock, the median of a few saves.
async function saveTimes(files) {
  const saveContext = await browser.newContext();
  const savePage = await openPage(saveContext);
  await copyOntoDrive(savePage, [join(dir, 'roman.kdf'), ...fonts.slice(0, files - 1)]);
  await savePage.evaluate(() => {
    const drive = Module.fenroDrive;
    const apply = drive.apply;
    drive.apply = (changes) => apply(changes).then((error) => {
      window.fenroPage.keptAt = performance.now();
      return error;
    });
  });
  const times = [];
  for (let i = 0; i < 5; ++i) {
    await typeScript(savePage, `<Enter>roman.kdf<Enter><Space>qyysave${i}.kdf`);
    await savePage.keyboard.press('Enter');
    await savePage.waitForFunction((name) => document.querySelector(`#files a[download="${name}"]`),
      `SAVE${i}.KDF`);
    times.push(await savePage.evaluate(() => window.fenroPage.keptAt - window.fenroPage.lastKeyTime));
    await savePage.evaluate(() => window.fenroPage.whenIdle());
    await savePage.click('#restart');
    await savePage.evaluate(() => window.fenroPage.whenIdle());
  }
  await saveContext.close();
  return percentile(times, 50);
}
const saves = [];
for (const files of [1, 100, 1000]) saves.push([files, await saveTimes(files)]);
await browser.close();

const bytes = readFileSync(pageFile);
const ms = (value) => `${value.toFixed(1)} ms`;
console.log(`page ready from a cold start: median ${ms(percentile(ready, 50))}, ` +
  `slowest ${ms(Math.max(...ready))} (${starts} starts)`);
console.log(`key to screen: median ${ms(percentile(samples, 50))}, ` +
  `99th percentile ${ms(percentile(samples, 99))} (${samples.length} keys)`);
console.log(`key to the program's present (the canvas drawn): median ${ms(percentile(presented, 50))}, ` +
  `99th percentile ${ms(percentile(presented, 99))}`);
console.log(`500 fonts copied onto C: in ${ms(copyTime)}`);
for (const [files, time] of saves) {
  console.log(`Save's Enter to its data in the storage, ${files} files on C:: median ${ms(time)}`);
}
console.log(`single file: ${(bytes.length / 1024).toFixed(0)} KiB raw, ` +
  `${(gzipSync(bytes, { level: 9 }).length / 1024).toFixed(0)} KiB gzipped`);
