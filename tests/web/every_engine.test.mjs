// The page in Chromium, Firefox and WebKit: the headless front-end's screens, dot for dot, and
// drive C: in the browser's storage: tabs that share the drive, writes the storage refuses,
// storage that cannot be had, and the page's own checks of what it copies and opens. Each
// scenario runs in every engine of FENRO_ENGINES.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import { gzipSync } from 'node:zlib';

import { chooseFiles, engineNames, launchEngine } from './engines.mjs';
import {
  assertSameScreens, nativeScreens, pageScreen, patternFont, patternFontRoot, scriptKeys,
} from './lib.mjs';

const ROMAN = patternFont().toString('base64');

const listed = (tab) => tab.evaluate(() =>
  [...document.querySelectorAll('#files a[download]')].map((link) => link.download));

const waitListed = (tab, name) => tab.waitFor((n) =>
  document.querySelector(`#files a[download="${n}"]`) !== null, name, `${name} listed`);

// Two running tabs of the profile, the pattern font copied onto C: in the first and listed in the
// second.
async function twoTabsSharingRoman(profile) {
  const first = await profile.open();
  await first.idle();
  const second = await profile.open();
  await second.idle();
  await chooseFiles(first, [{ name: 'roman.kdf', data: ROMAN }]);
  await waitListed(second, 'roman.kdf');
  return [first, second];
}

// The drive's entries in the browser's storage, read straight from IndexedDB: name to base64.
const stored = (tab) => tab.evaluate(() => new Promise((resolve, reject) => {
  const request = indexedDB.open('/c');
  request.onerror = () => reject(request.error);
  request.onsuccess = () => {
    const db = request.result;
    const store = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA');
    const keys = store.getAllKeys();
    const values = store.getAll();
    values.onsuccess = () => {
      const files = {};
      keys.result.forEach((key, i) => {
        const contents = values.result[i].contents;
        files[key.slice(3)] = contents ? btoa(String.fromCharCode(...contents)) : 'folder';
      });
      db.close();
      resolve(files);
    };
  };
}));

// A file of C: as the tab's program sees it, as base64.
const onDrive = (tab, name) => tab.evaluate((n) => {
  const bytes = FS.readFile(`/c/${n}`);
  let text = '';
  for (const byte of bytes) text += String.fromCharCode(byte);
  return btoa(text);
}, name);

const screenText = (tab) => tab.evaluate(() => document.querySelector('#screen-text').textContent);
const statusText = (tab) => tab.evaluate(() => document.querySelector('#status').textContent);
const driveNote = (tab) => tab.evaluate(() => document.querySelector('#drive-kept').textContent);

async function typeScript(tab, script) {
  await tab.type(scriptKeys(script).map((key) => (key === ' ' ? 'Space' : key)));
}

// Get roman.kdf, set a dot, Quit with Yes, Yes and the name.
const saveAs = (name, from = 'roman.kdf') => `<Enter>${from}<Enter><Space>qyy${name}<Enter>`;

// Storage made to fail from the page's next write on, as a full disk does; undone by heal().
const failWrites = (tab) => tab.evaluate(() => {
  window.fenroPut = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function () {
    throw new DOMException('The quota is reached', 'QuotaExceededError');
  };
});
const heal = (tab) => tab.evaluate(() => { IDBObjectStore.prototype.put = window.fenroPut; });

// A page that hangs fails its scenario, not the whole run.
const LIMIT = { timeout: 60000 };

const MEMORY_ONLY = /C: is in memory only: its files will not be kept after this page closes/;

for (const engineName of engineNames) {
  describe(engineName, () => {
    let engine;
    before(async () => { engine = await launchEngine(engineName); });
    after(async () => { await engine.close(); });

    test('the editor and the CGA preview show the headless screens, dot for dot', LIMIT,
      async () => {
        const script = '<Dump><Enter>roman.kdf<Enter><Space><Right><Space><Dump>v<Dump>14<Enter>' +
          '<Dump>FENRO in a page<Dump><Enter><Dump>';
        const root = patternFontRoot();
        const native = nativeScreens(script, root);
        const profile = await engine.profile();
        const tab = await profile.open();
        await tab.idle();
        await chooseFiles(tab, [{ name: 'roman.kdf', data: ROMAN }]);
        const screens = [];
        for (const key of scriptKeys(script)) {
          if (key === null) screens.push(await pageScreen(tab));
          else await tab.type([key === ' ' ? 'Space' : key]);
        }
        screens.push(await pageScreen(tab));
        assertSameScreens(screens, native);
        await profile.close();
      });

    test('two tabs saving two fonts keep both, and each program reads the other\'s', LIMIT, async () => {
      const profile = await engine.profile();
      const [first, second] = await twoTabsSharingRoman(profile);

      await typeScript(first, saveAs('a.kdf'));
      await waitListed(second, 'A.KDF');
      // The second tab Gets the first tab's save and sets the same dot back.
      await typeScript(second, saveAs('b.kdf', 'a.kdf'));
      await waitListed(first, 'B.KDF');
      assert.equal(await onDrive(second, 'B.KDF'), ROMAN, 'the second program read A.KDF');
      assert.notEqual(await onDrive(first, 'A.KDF'), ROMAN);

      for (const tab of [first, second]) {
        await tab.reloaded();
        assert.deepEqual(await listed(tab), ['A.KDF', 'B.KDF', 'roman.kdf']);
      }
      assert.deepEqual(Object.keys(await stored(first)).sort(), ['A.KDF', 'B.KDF', 'roman.kdf']);
      await profile.close();
    });

    test('two tabs saving the same file: the later save wins for that file alone', LIMIT,
      async () => {
        const profile = await engine.profile();
        const [first, second] = await twoTabsSharingRoman(profile);
        await typeScript(first, saveAs('same.kdf'));
        await waitListed(second, 'SAME.KDF');
        const earlier = await onDrive(first, 'SAME.KDF');
        // Another dot, to the right of the first tab's.
        await typeScript(second, '<Enter>roman.kdf<Enter><Right><Space>qyysame.kdf<Enter>');
        const later = await onDrive(second, 'SAME.KDF');
        assert.notEqual(later, earlier);
        await first.waitFor((bytes) => {
          const data = FS.readFile('/c/SAME.KDF');
          let text = '';
          for (const byte of data) text += String.fromCharCode(byte);
          return btoa(text) === bytes;
        }, later, 'the later save in the first tab');
        const files = await stored(first);
        assert.deepEqual(Object.keys(files).sort(), ['SAME.KDF', 'roman.kdf']);
        assert.equal(files['SAME.KDF'], later);
        assert.equal(files['roman.kdf'], ROMAN);
        // The first save asked the browser to keep the drive, and the page tells its answer.
        assert.match(await driveNote(first), /^The files below are kept in this browser/);
        await profile.close();
      });

    test('a tab that copies a file leaves another tab\'s save as it was', LIMIT, async () => {
      const profile = await engine.profile();
      const first = await profile.open();
      await first.idle();
      await chooseFiles(first, [{ name: 'roman.kdf', data: ROMAN }]);
      const second = await profile.open();
      await second.idle();
      await typeScript(first, saveAs('a.kdf'));
      const saved = await onDrive(first, 'A.KDF');
      // The second tab, opened before that save, copies an unrelated file.
      await chooseFiles(second, [{ name: 'notes.txt', data: btoa('not a font\n') }]);
      const files = await stored(second);
      assert.equal(files['A.KDF'], saved);
      assert.equal(files['notes.txt'], btoa('not a font\n'));
      await first.reloaded();
      assert.deepEqual(await listed(first), ['A.KDF', 'notes.txt', 'roman.kdf']);
      await profile.close();
    });

    test('a write the storage refuses is the program\'s write error, and the next one works', LIMIT,
      async () => {
        const profile = await engine.profile();
        const tab = await profile.open();
        await tab.idle();
        await chooseFiles(tab, [{ name: 'roman.kdf', data: ROMAN }]);
        await failWrites(tab);
        await typeScript(tab, saveAs('copy.kdf'));
        assert.match(await screenText(tab), /Unable to write to file : C:\\COPY\.KDF/);
        assert.match(await statusText(tab), /refused to keep COPY\.KDF: its storage for this page is full/);
        assert.deepEqual(await listed(tab), ['roman.kdf'], 'C: does not show what was refused');
        // A copy refused the same way, told the same way; nothing waits behind either.
        await chooseFiles(tab, [{ name: 'other.kdf', data: ROMAN }]);
        assert.match(await statusText(tab), /refused to keep other\.kdf/);
        await heal(tab);
        await chooseFiles(tab, [{ name: 'other.kdf', data: ROMAN }]);
        await tab.reloaded();
        assert.deepEqual(await listed(tab), ['other.kdf', 'roman.kdf']);
        await profile.close();
      });

    const unavailable = [
      ['no IndexedDB', 'Object.defineProperty(window, "indexedDB", { value: undefined });'],
      ['storage blocked', 'IDBFactory.prototype.open = function () { ' +
        'throw new DOMException("The operation is insecure.", "SecurityError"); };'],
    ];
    for (const [what, script] of unavailable) {
      test(`with ${what}, C: runs in memory and the page says so`, LIMIT, async () => {
        const profile = await engine.profile();
        const tab = await profile.open(profile.server.before(script));
        await tab.idle();
        assert.match(await driveNote(tab), MEMORY_ONLY);
        assert.match(await statusText(tab), /^Running\. C: is in memory only/);
        await chooseFiles(tab, [{ name: 'roman.kdf', data: ROMAN }]);
        await typeScript(tab, saveAs('copy.kdf'));
        assert.deepEqual(await listed(tab), ['COPY.KDF', 'roman.kdf']);
        await profile.close();
      });
    }

    test('with drive C: held at a newer version by another tab, C: runs in memory', LIMIT, async () => {
      const profile = await engine.profile();
      const blank = await profile.open('/blank.html');
      await blank.evaluate(() => new Promise((resolve) => {
        const request = indexedDB.open('/c', 99);
        request.onsuccess = () => { window.held = request.result; resolve(); };
      }));
      const tab = await profile.open();
      await tab.idle();
      assert.match(await driveNote(tab), MEMORY_ONLY);
      assert.match(await driveNote(tab), /newer version/);
      await profile.close();
    });

    test('a hidden file a closed tab left is removed at the start', LIMIT, async () => {
      const profile = await engine.profile();
      const tab = await profile.open();
      await tab.idle();
      await chooseFiles(tab, [{ name: 'roman.kdf', data: ROMAN }]);
      await tab.evaluate(() => new Promise((resolve) => {
        const request = indexedDB.open('/c');
        request.onsuccess = () => {
          const transaction = request.result.transaction('FILE_DATA', 'readwrite');
          transaction.objectStore('FILE_DATA').put(
            { timestamp: new Date(), mode: 0o100666, contents: new Uint8Array(12288) }, '/c/.fenro-1');
          transaction.oncomplete = () => { request.result.close(); resolve(); };
        };
      }));
      await tab.reloaded();
      assert.deepEqual(Object.keys(await stored(tab)), ['roman.kdf']);
      await profile.close();
    });

    test('names C: cannot take are told, and the rest of the copy goes on, n of N', LIMIT, async () => {
      const profile = await engine.profile();
      const tab = await profile.open();
      await tab.idle();
      await tab.evaluate(() => {
        window.statuses = [];
        new MutationObserver(() => window.statuses.push(document.querySelector('#status')
          .textContent)).observe(document.querySelector('#status'), { childList: true });
      });
      await chooseFiles(tab, [
        { name: 'roman.kdf', data: ROMAN }, { name: '..', data: ROMAN },
        { name: 'back\\slash.kdf', data: ROMAN }, { name: 'notes.txt', data: btoa('notes') },
      ]);
      assert.deepEqual(await listed(tab), ['notes.txt', 'roman.kdf']);
      const notes = await tab.evaluate(() => document.querySelector('#convert-notes').textContent);
      assert.match(notes, /^\.\.: not copied/m);
      assert.match(notes, /^back\\slash\.kdf: not copied/m);
      const statuses = await tab.evaluate(() => window.statuses);
      assert.ok(statuses.includes('Copying 4 of 4 onto C:…'), statuses.join(' | '));
      assert.equal(statuses.at(-1), 'Copied 2 of 4 files onto C:.');
      assert.deepEqual(Object.keys(await stored(tab)).sort(), ['notes.txt', 'roman.kdf']);
      await profile.close();
    });

    test('a font to open is refused past the cap, and a broken .gz is named', LIMIT, async () => {
      const profile = await engine.profile();
      const tab = await profile.open();
      await tab.idle();
      const psf = Buffer.alloc(4 + 256 * 16);
      psf.set([0x36, 0x04, 0x00, 0x10]);
      const packed = gzipSync(psf);
      const cases = [
        ['cut.psf.gz', packed.subarray(0, packed.length - 12), /^cut\.psf\.gz: gzip: the data are (cut short|damaged)/],
        ['bomb.psf.gz', gzipSync(Buffer.alloc(65 << 20)), /^bomb\.psf\.gz: gzip: unpacks to more than 64 MiB, the most a font file may be$/],
      ];
      for (const [name, bytes, expected] of cases) {
        await chooseFiles(tab, [{ name, data: bytes.toString('base64') }], '#convert-font');
        await tab.waitFor(() => document.querySelector('#convert-notes').textContent !== '');
        assert.match(await tab.evaluate(() => document.querySelector('#convert-notes').textContent),
          expected);
        await tab.evaluate(() => { document.querySelector('#convert-notes').textContent = ''; });
      }
      // Past the cap before it is read: made in the page, so no 64 MiB cross the driver.
      const note = await tab.evaluate(async () => {
        const input = document.querySelector('#convert-font');
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array((64 << 20) + 1)], 'huge.psf'));
        input.files = transfer.files;
        input.dispatchEvent(new Event('change'));
        for (let i = 0; i < 200 && document.querySelector('#convert-notes').textContent === ''; ++i) {
          await new Promise((resolve) => setTimeout(resolve, 25));
        }
        return document.querySelector('#convert-notes').textContent;
      });
      assert.equal(note, 'huge.psf: larger than 64 MiB, the most a font file may be');
      await profile.close();
    });

    test('after the page\'s controls, the next key is the program\'s', LIMIT, async () => {
      const profile = await engine.profile();
      const tab = await profile.open();
      await tab.idle();
      await chooseFiles(tab, [{ name: 'roman.kdf', data: ROMAN }]);
      await tab.click('summary');
      await tab.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
      const title = await screenText(tab);
      await tab.type(['Enter']);
      assert.notEqual(await screenText(tab), title, 'the key reached the program');
      await profile.close();
    });
  });
}

// Firefox makes the faults itself: a small storage quota, and storage blocked by the user.
if (engineNames.includes('firefox')) {
  describe('firefox, its own faults', () => {
    let engine;
    before(async () => { engine = await launchEngine('firefox'); });
    after(async () => { await engine.close(); });

    test('a copy past the storage quota is refused and told', LIMIT, async () => {
      const profile = await engine.profile({
        prefs: { 'dom.quotaManager.temporaryStorage.fixedLimit': 2048 },
      });
      const tab = await profile.open();
      await tab.idle();
      // Bytes that do not compress, as Firefox packs what it stores.
      const big = randomBytes(4 << 20).toString('base64');
      await chooseFiles(tab, [{ name: 'big.bin', data: big }]);
      assert.match(await statusText(tab), /refused to keep big\.bin: its storage for this page is full/);
      assert.deepEqual(await listed(tab), []);
      await chooseFiles(tab, [{ name: 'roman.kdf', data: ROMAN }]);
      await typeScript(tab, saveAs('copy.kdf'));
      await tab.reloaded();
      assert.deepEqual(await listed(tab), ['COPY.KDF', 'roman.kdf']);
      await profile.close();
    });

    test('with the site\'s storage blocked, C: runs in memory and the page says so', LIMIT, async () => {
      const profile = await engine.profile({ prefs: { 'network.cookie.cookieBehavior': 2 } });
      const tab = await profile.open();
      await tab.idle();
      assert.match(await driveNote(tab), MEMORY_ONLY);
      await profile.close();
    });
  });
}
