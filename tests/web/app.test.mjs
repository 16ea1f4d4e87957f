// The site as an app: Chromium finds it installable (its manifest and icons, its service
// worker), and after one visit it opens, runs and converts with the server gone and the
// network off; the single file, from disk, has no worker and runs as before.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';

import { chromium } from 'playwright-core';

import { chromiumPath, launch, openPage, pageFile, temporaryDir, waitIdle } from './lib.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

function freePort() {
  return new Promise((resolve) => {
    const server = createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// The site served as scripts/web serves it, until stopped.
async function serveSite() {
  const port = await freePort();
  const server = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '--directory',
    join(dirname(pageFile), 'site'), String(port)], { stdio: 'ignore' });
  const url = `http://127.0.0.1:${port}/`;
  for (let tries = 0; ; ++tries) {
    try {
      await fetch(url);
      break;
    } catch (error) {
      if (tries > 50) throw error;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  const stopped = new Promise((resolve) => server.on('exit', resolve));
  return { url, stop: () => { server.kill(); return stopped; } };
}

test('the served site installs, and after one visit opens and converts offline', async () => {
  const site = await serveSite();
  // A profile on disk: Chromium installs no app from a private (incognito) context.
  const context = await chromium.launchPersistentContext(temporaryDir(),
    { executablePath: chromiumPath });
  try {
    const page = context.pages()[0] || await context.newPage();
    await page.goto(site.url);
    await waitIdle(page);
    await page.evaluate(() => navigator.serviceWorker.ready);

    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'Chromium can install it');
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const parsed = JSON.parse(manifest.data);
    assert.equal(parsed.display, 'standalone');
    assert.deepEqual(parsed.icons.map((icon) => icon.sizes), ['192x192', '512x512']);
    const icon = await page.evaluate(async () => {
      const bitmap = await createImageBitmap(await (await fetch('icon-512.png')).blob());
      return [bitmap.width, bitmap.height];
    });
    assert.deepEqual(icon, [512, 512]);

    await site.stop();
    await context.setOffline(true);
    // With an address's query too, as a link to the page with options has.
    await page.goto(`${site.url}?args=`);
    await waitIdle(page);
    assert.match(await page.textContent('#screen-text'), /Press Any Key to Continue/);
    assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null));
    // The conversions' module, with FreeType, was kept too, though the first visit never used it.
    const converted = await page.evaluate(async () => {
      const kdf = new Uint8Array(12288).fill(0x55);
      const result = await window.fenroPage.convert(kdf, 'a.kdf', 'a.bdf');
      return result.ok && new TextDecoder().decode(result.bytes).startsWith('STARTFONT 2.1');
    });
    assert.equal(converted, true);
  } finally {
    await context.close();
    await site.stop();
  }
});

test('the single file opens from disk without a manifest or a service worker', async () => {
  const context = await browser.newContext();
  const page = await openPage(context);
  assert.deepEqual(await page.evaluate(() => ({
    manifest: document.querySelector('link[rel=manifest]') !== null,
    worker: window.fenroServiceWorker !== undefined,
  })), { manifest: false, worker: false });
  assert.deepEqual(page.errors, []);
  await context.close();
});
