#!/usr/bin/env node
// The page's answer to a pointer in Debian's headless Chromium: from the pointer-down on a dot of
// the grid to the next frame the browser draws after the program presented the flipped dot
// (the press types an arrow and Space; the frame after the last present counts), over presses
// that go back and forth between two dots; and from the pointer-down to the last present itself.
//   [FENRO_WEB_PAGE=build-web/fenro.html] node bench/web_pointer_latency.mjs   (needs tests/web's
//   npm packages)
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { copyOntoDrive, launch, openPage, patternFont, temporaryDir, typeScript } from '../tests/web/lib.mjs';
import { cellPoint } from '../tests/web/pointer_cases.mjs';

const presses = 200;

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

const browser = await launch();
const context = await browser.newContext();
const page = await openPage(context);
const dir = temporaryDir();
writeFileSync(join(dir, 'roman.kdf'), patternFont());
await copyOntoDrive(page, [join(dir, 'roman.kdf')]);
await typeScript(page, '<Enter>roman.kdf<Enter><Tab>');
await page.evaluate(() => {
  const fenro = window.fenroPage;
  fenro.onPresent = () => {
    const down = fenro.pointerDownTime;
    fenro.presentedAfter = performance.now() - down;
    requestAnimationFrame(() => { fenro.drawnAfter = performance.now() - down; });
  };
});
const drawn = [];
const presented = [];
const dots = [await cellPoint(page, 3 + 4, 7 + 2), await cellPoint(page, 3 + 5, 7 + 2)];
for (let i = 0; i < presses; ++i) {
  const { x, y } = dots[i % 2];
  await page.mouse.move(x, y);
  await page.evaluate(() => { window.fenroPage.drawnAfter = undefined; });
  await page.mouse.down();
  await page.mouse.up();
  await page.evaluate(() => window.fenroPage.whenIdle());
  // Two frames later no present of this press is still to be drawn.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  drawn.push(await page.evaluate(() => window.fenroPage.drawnAfter));
  presented.push(await page.evaluate(() => window.fenroPage.presentedAfter));
}
const frame = await page.evaluate(() => new Promise((done) => {
  const times = [];
  const step = (t) => {
    times.push(t);
    if (times.length < 61) requestAnimationFrame(step);
    else done((times[60] - times[0]) / 60);
  };
  requestAnimationFrame(step);
}));
await browser.close();

const ms = (value) => `${value.toFixed(1)} ms`;
console.log(`pointer-down to the canvas drawn (the next frame): median ${ms(percentile(drawn, 50))}, ` +
  `99th percentile ${ms(percentile(drawn, 99))} (${presses} presses; a frame is ${ms(frame)})`);
console.log(`pointer-down to the program's last present: median ${ms(percentile(presented, 50))}, ` +
  `99th percentile ${ms(percentile(presented, 99))}`);
