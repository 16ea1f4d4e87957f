// The two builds of the page: the single file holds everything it needs, and the site works from
// a web server.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';

import { launch, pageFile } from './lib.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

test('the single file refers to no other file', () => {
  const html = readFileSync(pageFile, 'utf8');
  assert.doesNotMatch(html, /<script[^>]*\bsrc=/);
  assert.doesNotMatch(html, /<link[^>]*\bhref=/);
  assert.match(html, /data:application\/octet-stream;base64,/, 'the WebAssembly is inside');
});

function freePort() {
  return new Promise((resolve) => {
    const server = createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

test('the site runs from a web server', async () => {
  const port = await freePort();
  const site = join(dirname(pageFile), 'site');
  const server = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '--directory', site,
    String(port)], { stdio: 'ignore' });
  try {
    const page = await browser.newPage();
    for (let tries = 0; ; ++tries) {
      try {
        await page.goto(`http://127.0.0.1:${port}/`);
        break;
      } catch (error) {
        if (tries > 50) throw error;
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    }
    await page.waitForFunction(() => window.fenroPage && window.fenroPage.ready);
    await page.evaluate(() => window.fenroPage.whenIdle());
    assert.match(await page.textContent('#screen-text'), /Press Any Key to Continue/);
    // The conversions' module, with FreeType, is fetched from beside the script when first used.
    const back = await page.evaluate(async () => {
      const kdf = new Uint8Array(12288);
      for (let i = 65 * 48; i < 91 * 48; ++i) kdf[i] = i % 251;
      const otb = await window.fenroPage.convert(kdf, 'a.kdf', 'a.otb', ['--codepage', 'CP866']);
      const again = await window.fenroPage.convert(otb.bytes, 'a.otb', 'a.kdf', ['--codepage', 'CP866']);
      return { ok: otb.ok && again.ok, same: again.bytes.every((b, i) => b === kdf[i]) };
    });
    assert.deepEqual(back, { ok: true, same: true });
  } finally {
    server.kill();
  }
});
