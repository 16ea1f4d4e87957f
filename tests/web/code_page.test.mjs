// The page's code page, as --codepage is on the command line: the editor's screen and keys in it,
// the choice kept across reloads and set by the address.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  assertSameScreens, copyOntoDrive, launch, nativeScreens, openPage, patternFontRoot, typeScript,
  waitIdle,
} from './lib.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

test('under ?codepage=CP866 the editor shows the headless run\'s screens for the same keys, '
  + 'Cyrillic typed at the prompt and in the preview', async () => {
  const script = '<Dump><Enter>ДОМ<Dump><BS><BS><BS>roman.kdf<Enter>v<Dump>14<Enter>Щука ёж<Dump>'
    + '<Enter><Dump>';
  const native = nativeScreens(script, patternFontRoot(), ['--codepage', 'CP866']);
  const context = await browser.newContext();
  const page = await openPage(context, '?codepage=CP866');
  assert.equal(await page.evaluate(() => window.fenroPage.screenCodePage), 'CP866');
  await copyOntoDrive(page, [join(patternFontRoot(), 'roman.kdf')]);
  const web = await typeScript(page, script);
  assert.match(web[1].rows.join('\n'), /ДОМ/);
  assertSameScreens(web, native);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('the screen\'s font draws a page\'s letters: a Cyrillic letter under KOI8-R is not its '
  + 'code page 437 glyph', async () => {
  const context = await browser.newContext();
  const fonts = {};
  for (const codePage of ['CP437', 'KOI8-R']) {
    const page = await openPage(context, `?codepage=${codePage}`);
    fonts[codePage] = await page.evaluate(() => Array.from(window.fenroPage.font));
    await page.close();
  }
  const glyph = (font, code) => font.slice(code * 16, code * 16 + 16).join(',');
  // E1h: ß in code page 437, а in KOI8-R; 41h: A in both.
  assert.notEqual(glyph(fonts['KOI8-R'], 0xe1), glyph(fonts.CP437, 0xe1));
  assert.ok(fonts['KOI8-R'].slice(0xe1 * 16, 0xe1 * 16 + 16).some((row) => row !== 0));
  assert.equal(glyph(fonts['KOI8-R'], 0x41), glyph(fonts.CP437, 0x41));
  await context.close();
});

test('the select offers CP437 first and the default, none last; the choice survives a reload, '
  + 'and the address sets it', async () => {
  const context = await browser.newContext();
  const page = await openPage(context);
  const names = await page.$$eval('#codepage option', (options) => options.map((o) => o.value));
  assert.equal(names[0], 'CP437');
  assert.equal(names.at(-1), 'none');
  for (const name of ['CP850', 'CP866', 'KOI8-R', 'ISO-8859-2', 'CP1251']) {
    assert.ok(names.includes(name), name);
  }
  // Every one-byte page the conversions carry is offered, even one whose script no 8-dot font
  // draws (its codes then name their characters in hex digits).
  const carried = await page.evaluate(() => window.fenroPage.codePages);
  assert.deepEqual([...names].sort(), [...carried].sort());
  assert.ok(names.includes('CP1137') && names.includes('TSCII'));
  assert.equal(await page.inputValue('#codepage'), 'CP437');
  // Every name offered is one --codepage takes, so the run can start under it.
  const refused = await page.evaluate(async (offered) => {
    const module = await window.fenroPage.conversions();
    return offered.filter((name) => !['CP437', 'none'].includes(name)).filter((name) => {
      const bytes = new TextEncoder().encode(name);
      const at = module._malloc(bytes.length + 1);
      module.HEAPU8.set(bytes, at);
      module.HEAPU8[at + bytes.length] = 0;
      const table = module._fenro_code_page_table(at);
      module._free(at);
      return !table;
    });
  }, names);
  assert.deepEqual(refused, []);
  await page.selectOption('#codepage', 'KOI8-R');
  await page.reload();
  await waitIdle(page);
  assert.equal(await page.inputValue('#codepage'), 'KOI8-R');
  assert.equal(await page.evaluate(() => window.fenroPage.screenCodePage), 'KOI8-R');
  const fromAddress = await openPage(context, '?codepage=cp866');
  assert.equal(await fromAddress.inputValue('#codepage'), 'CP866');
  assert.equal(await fromAddress.evaluate(() => window.fenroPage.screenCodePage), 'CP866');
  await context.close();
});
