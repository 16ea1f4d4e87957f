// Drive C: in the browser's storage: files copied onto it, saved or removed stay so across a
// reload; each has a download link of its current bytes.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  assertSameScreens, copyOntoDrive, downloadBytes, launch, nativeScreens, openPage, patternFont, patternFontRoot, temporaryDir, typeScript,
  waitIdle,
} from './lib.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

async function listed(page) {
  return page.$$eval('#files a[download]', (links) => links.map((link) => link.download));
}

test('files copied or dropped onto C: and a save survive a reload; a removed file stays removed',
  async () => {
  const dir = temporaryDir();
  writeFileSync(join(dir, 'roman.kdf'), patternFont());
  writeFileSync(join(dir, 'notes.txt'), 'not a font\n');
  const context = await browser.newContext();
  const page = await openPage(context);
  assert.deepEqual(await listed(page), [], 'a new browser starts with an empty C:');
  await copyOntoDrive(page, [join(dir, 'roman.kdf'), join(dir, 'notes.txt')]);
  assert.deepEqual(await listed(page), ['notes.txt', 'roman.kdf']);

  // Save the font under a new name: Get it, set a dot, Quit with Yes, Yes and a name (a new
  // file gets the upper-case name DOS gives it).
  await typeScript(page, '<Enter>roman.kdf<Enter><Space>qyycopy.kdf<Enter>');
  assert.equal(await page.evaluate(() => window.fenroPage.exitCode), 0);
  await page.waitForFunction(() => document.querySelector('#files a[download="COPY.KDF"]'));
  const saved = await downloadBytes(page, '#files a[download="COPY.KDF"]');
  assert.equal(saved.bytes.length, 12288);
  assert.notDeepEqual(saved.bytes, patternFont(), 'the set dot is in the saved font');

  // A file dropped on the page lands on C: too.
  const dropped = await page.evaluateHandle((bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], 'dropped.kdf'));
    return transfer;
  }, [...patternFont()]);
  await page.dispatchEvent('body', 'drop', { dataTransfer: dropped });
  await page.waitForSelector('#files a[download="dropped.kdf"]');

  await page.click('#files button[data-remove="notes.txt"]');
  await page.waitForFunction(() => !document.querySelector('#files a[download="notes.txt"]'));

  await page.reload();
  await waitIdle(page);
  assert.deepEqual(await listed(page), ['COPY.KDF', 'dropped.kdf', 'roman.kdf']);
  assert.deepEqual((await downloadBytes(page, '#files a[download="COPY.KDF"]')).bytes, saved.bytes);
  assert.deepEqual((await downloadBytes(page, '#files a[download="roman.kdf"]')).bytes,
    patternFont());
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a save that fails leaves the old state and no part of a file on C:', async () => {
  // A folder of the save's name, on both drives: the save cannot replace it.
  const script = '<Enter>roman.kdf<Enter><Space>qyybusy.kdf<Enter><Dump>';
  const root = patternFontRoot();
  mkdirSync(join(root, 'busy.kdf'));
  const native = nativeScreens(script, root);
  const pageRoot = temporaryDir();
  writeFileSync(join(pageRoot, 'roman.kdf'), patternFont());
  const context = await browser.newContext();
  const page = await openPage(context);
  await copyOntoDrive(page, [join(pageRoot, 'roman.kdf')]);
  await page.evaluate(async () => {
    FS.mkdir('/c/busy.kdf');
    await Module.fenroDrive.apply([{ path: '/c/busy.kdf', folder: true }]);
  });
  assertSameScreens(await typeScript(page, script), native);
  await page.reload();
  await waitIdle(page);
  const left = await page.evaluate(() => FS.readdir('/c').filter((n) => n !== '.' && n !== '..'));
  assert.deepEqual(left.sort(), ['busy.kdf', 'roman.kdf'], 'no temporary file is left');
  assert.ok(await page.evaluate(() => FS.isDir(FS.stat('/c/busy.kdf').mode)));
  await context.close();
});
