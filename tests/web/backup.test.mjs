// The backup of C:: one .zip that real ZIP tools read as C:'s files, byte for byte, and that the
// page copies back onto an empty C:; archives the field's tools write (deflated) are read too,
// and a damaged member is told, not copied.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  copyOntoDrive, downloadBytes, driveFiles, launch, openPage, patternFont, temporaryDir,
} from './lib.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

// The members of an archive as Python's zipfile reads them, each checked against its CRC-32.
function pythonMembers(path) {
  const script = `
import base64, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    print(json.dumps({i.filename: [i.compress_type, base64.b64encode(z.read(i)).decode()]
                      for i in z.infolist()}))`;
  return JSON.parse(execFileSync('python3', ['-c', script, path], { encoding: 'utf8' }));
}

const b64 = (bytes) => Buffer.from(bytes).toString('base64');

test('the backup holds C:\'s files byte for byte, and copies back onto an empty C:', async () => {
  const dir = temporaryDir();
  const files = {
    'roman.kdf': patternFont(),
    'Кириллица.kdf': randomBytes(12288),
    'empty.txt': Buffer.alloc(0),
    'big.bin': randomBytes(300000),
  };
  for (const [name, bytes] of Object.entries(files)) writeFileSync(join(dir, name), bytes);
  const first = await browser.newContext();
  const page = await openPage(first);
  await copyOntoDrive(page, Object.keys(files).map((name) => join(dir, name)));
  const backup = await downloadBytes(page, '#backup');
  assert.match(backup.name, /^fenro-c-\d{4}-\d\d-\d\d\.zip$/);
  const archive = join(dir, 'backup.zip');
  writeFileSync(archive, backup.bytes);

  // Python's zipfile and Info-ZIP's unzip both find every file, stored, its CRC-32 right.
  const members = pythonMembers(archive);
  assert.deepEqual(Object.keys(members).sort(), Object.keys(files).sort());
  for (const [name, bytes] of Object.entries(files)) {
    assert.deepEqual(members[name], [0, b64(bytes)], `${name}: stored, byte for byte`);
  }
  execFileSync('unzip', ['-tq', archive]);
  const listing = execFileSync('unzip', ['-Z1', archive], { encoding: 'utf8' });
  assert.ok(listing.includes('Кириллица.kdf'), 'the name is marked as UTF-8');
  assert.deepEqual(page.errors, []);
  await first.close();

  // Another browser's empty C: takes the backup back through the copy input.
  const second = await browser.newContext();
  const fresh = await openPage(second);
  await fresh.setInputFiles('#open-fonts', archive);
  await fresh.waitForFunction((n) => document.querySelectorAll('#files li').length === n,
    Object.keys(files).length);
  const restored = await driveFiles(fresh);
  assert.deepEqual(restored, Object.fromEntries(Object.entries(files).map(([n, b]) => [n, b64(b)])));
  await second.close();
});

test('archives of the field\'s zip, deflated or in folders, copy their files onto C:; a damaged' +
  ' member is told', async () => {
  const dir = temporaryDir();
  mkdirSync(join(dir, 'fonts'));
  const roman = patternFont();
  const text = Buffer.from('A B C '.repeat(2000));
  writeFileSync(join(dir, 'fonts', 'roman.kdf'), roman);
  writeFileSync(join(dir, 'fonts', 'notes.txt'), text);
  execFileSync('zip', ['-q', '-9', '-r', 'fonts.zip', 'fonts'], { cwd: dir });
  assert.equal(pythonMembers(join(dir, 'fonts.zip'))['fonts/notes.txt'][0], 8, 'deflated');

  // A stored member whose data no longer match its CRC-32.
  execFileSync('zip', ['-q', '-0', 'damaged.zip', 'fonts/roman.kdf'], { cwd: dir });
  const damaged = readFileSync(join(dir, 'damaged.zip'));
  damaged[30 + 'fonts/roman.kdf'.length + 100] ^= 0xff;
  writeFileSync(join(dir, 'damaged.zip'), damaged);
  writeFileSync(join(dir, 'not.zip'), 'no archive at all');

  const context = await browser.newContext();
  const page = await openPage(context);
  // The font input takes a .zip as the copy input does.
  await page.setInputFiles('#convert-font', join(dir, 'fonts.zip'));
  await page.waitForFunction(() => document.querySelectorAll('#files li').length === 2);
  assert.deepEqual(await driveFiles(page), { 'notes.txt': b64(text), 'roman.kdf': b64(roman) });

  await page.setInputFiles('#open-fonts', [join(dir, 'damaged.zip'), join(dir, 'not.zip')]);
  await page.evaluate(() => window.fenroPage.copying);
  const notes = await page.textContent('#convert-notes');
  assert.match(notes, /damaged\.zip: fonts\/roman\.kdf: its CRC-32 does not match/);
  assert.match(notes, /not\.zip: not a ZIP archive/);
  assert.equal((await driveFiles(page))['roman.kdf'], b64(roman), 'the damaged copy is not kept');
  await context.close();
});
