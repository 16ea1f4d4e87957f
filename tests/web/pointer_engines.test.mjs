// The pointer on the page's canvas in Chromium, Firefox and WebKit: each click and drag gives the
// text screen and the font that the headless run of the keys a hand would type gives.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { engineNames, launchEngine } from './engines.mjs';
import { assertSameScreens, nativeScreens, pageScreen, scriptKeys, temporaryDir } from './lib.mjs';
import { assertSameDrive, CASES, cellPoint, fillDrive, SAVE } from './pointer_cases.mjs';

const LIMIT = { timeout: 60000 };

// Copies the files of a folder onto C: through the page's file input, as a user's choice does.
async function copyFolder(tab, folder) {
  const files = readdirSync(folder).map((name) =>
    ({ name, data: readFileSync(join(folder, name)).toString('base64') }));
  await tab.evaluate((chosen) => {
    const transfer = new DataTransfer();
    for (const file of chosen) {
      transfer.items.add(new File([Uint8Array.from(atob(file.data), (c) => c.charCodeAt(0))],
        file.name));
    }
    const input = document.querySelector('#open-fonts');
    input.files = transfer.files;
    input.dispatchEvent(new Event('change'));
  }, files);
  await tab.evaluate(() => window.fenroPage.copying);
}

const typeScript = (tab, script) =>
  tab.type(scriptKeys(script).map((key) => (key === ' ' ? 'Space' : key)));

// The mouse's buttons and moves, each once the program has taken the one before. A move goes
// straight to its cell in one step, however far.
async function point(tab, events) {
  for (const event of events) {
    await tab.mouse({ action: event.action, ...(await cellPoint(tab, event.column, event.row)) });
    await tab.idle();
  }
}

for (const engineName of engineNames) {
  describe(`the pointer in ${engineName} types the keys a hand would`, () => {
    let engine;
    before(async () => { engine = await launchEngine(engineName); });
    after(async () => { await engine.close(); });

    for (const c of CASES) {
      test(c.name, LIMIT, async () => {
        const root = temporaryDir();
        fillDrive(root, c.sixFonts);
        const native = nativeScreens(`${c.setup}${c.keys}<Dump>${SAVE}`, root);

        const files = temporaryDir();
        fillDrive(files, c.sixFonts);
        const profile = await engine.profile();
        const tab = await profile.open();
        await tab.idle();
        await copyFolder(tab, files);
        await typeScript(tab, c.setup);
        await point(tab, c.events);
        const pointed = await pageScreen(tab);
        await typeScript(tab, SAVE);
        assertSameScreens([pointed, await pageScreen(tab)], native);
        await assertSameDrive(tab, root);
        assert.equal(await tab.evaluate(() => window.fenroPage.running), true);
        await profile.close();
      });
    }
  });
}
