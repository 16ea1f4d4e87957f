// The backup and the app in Chromium, Firefox and WebKit: a .zip backup holds C:'s files byte
// for byte and copies back onto another profile's C:; a deflated archive of Info-ZIP's copies
// its files on; the served site opens again after one visit with its server gone.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { chooseFiles, engineNames, launchEngine } from './engines.mjs';
import { driveFiles, patternFont, temporaryDir } from './lib.mjs';

const LIMIT = { timeout: 60000 };

// The backup the button downloads, as base64.
const backupOf = (tab) => tab.evaluate(async () => {
  const bytes = new Uint8Array(await Module.fenroBackup.archive().arrayBuffer());
  let text = '';
  for (const byte of bytes) text += String.fromCharCode(byte);
  return btoa(text);
});

for (const engineName of engineNames) {
  describe(engineName, () => {
    let engine;
    before(async () => { engine = await launchEngine(engineName); });
    after(async () => { await engine.close(); });

    test('a .zip backup holds C:\'s files byte for byte and copies back', LIMIT, async () => {
      const files = {
        'roman.kdf': patternFont().toString('base64'),
        'Ünïcode.kdf': randomBytes(12288).toString('base64'),
        'empty.txt': '',
      };
      const first = await engine.profile();
      const tab = await first.open();
      await tab.idle();
      await chooseFiles(tab, Object.entries(files).map(([name, data]) => ({ name, data })));
      const backup = await backupOf(tab);
      await first.close();
      const archive = join(temporaryDir(), 'backup.zip');
      writeFileSync(archive, Buffer.from(backup, 'base64'));
      execFileSync('unzip', ['-tq', archive]);

      const second = await engine.profile();
      const fresh = await second.open();
      await fresh.idle();
      await chooseFiles(fresh, [{ name: 'backup.zip', data: backup }]);
      assert.deepEqual(await driveFiles(fresh), files);

      // Info-ZIP's deflated archive, through the font input.
      const dir = temporaryDir();
      const text = Buffer.from('deflate me '.repeat(500));
      writeFileSync(join(dir, 'notes.txt'), text);
      execFileSync('zip', ['-q', '-9', 'notes.zip', 'notes.txt'], { cwd: dir });
      await chooseFiles(fresh, [{ name: 'notes.zip', data: readFileSync(join(dir, 'notes.zip')).toString('base64') }],
        '#convert-font');
      assert.equal((await driveFiles(fresh))['notes.txt'], text.toString('base64'));
      await second.close();
    });

    test('the served site opens again after one visit, its server gone', LIMIT, async () => {
      const profile = await engine.profile();
      const tab = await profile.open('/site/');
      await tab.idle();
      await tab.evaluate(() => {
        navigator.serviceWorker.ready.then(() => { window.workerReady = true; });
      });
      await tab.waitFor(() => window.workerReady, null, 'the service worker');
      await profile.server.close();
      await tab.reloaded();
      assert.match(await tab.evaluate(() => document.querySelector('#screen-text').textContent),
        /Press Any Key to Continue/);
      assert.equal(await tab.evaluate(() => navigator.serviceWorker.controller !== null), true);
      await profile.close();
    });
  });
}
