// The pointer on the page's canvas in Chromium, Firefox and WebKit: each click and drag gives the
// text screen and the font that the headless run of the keys a hand would type gives.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { chooseFiles, engineNames, launchEngine } from './engines.mjs';
import { assertSameScreens, nativeScreens, pageScreen, scriptKeys, temporaryDir } from './lib.mjs';
import { assertSameDrive, CASES, cellPoint, fillDrive, SAVE } from './pointer_cases.mjs';

const LIMIT = { timeout: 60000 };

// The files of a folder, as chooseFiles takes them.
const filesOf = (folder) => readdirSync(folder).map((name) =>
  ({ name, data: readFileSync(join(folder, name)).toString('base64') }));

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
        await chooseFiles(tab, filesOf(files));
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
