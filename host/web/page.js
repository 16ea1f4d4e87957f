// The page around the program: its controls wired to the modules that do the work (display.js,
// keyboard.js, speaker.js, files.js, conversions.js and the others joined in before this one),
// and the program's run. The program's side is web_front_end.cpp and web_host_folder.cpp, which
// call Module.fenroPage.

(function () {
  'use strict';

  const display = Module.fenroDisplay;
  const keyboard = Module.fenroKeyboard;
  const speaker = Module.fenroSpeaker;
  const files = Module.fenroFiles;
  const conversions = Module.fenroConversions;
  const choices = Module.fenroChoices;  // the code page and the size
  const { tell, note } = Module.fenroStatus;
  const SCREEN = FENRO_CONSTANTS.TEXT_SCREEN;

  const $ = (selector) => document.querySelector(selector);
  const params = new URLSearchParams(location.search);

  const page = {
    // The program's calls (EM_JS and EM_ASYNC_JS in web_front_end.cpp and web_host_folder.cpp):
    // what the display shows now, the next key event, a change of the speaker, a save to keep in
    // the browser's storage, and C: changed.
    present(...shown) {
      display.present(...shown);
      ++page.presents;
      if (page.onPresent) page.onPresent();
    },
    nextKey: keyboard.nextKey,
    tone: speaker.tone,
    keep: files.keep,
    listFiles: files.list,

    // The hooks of the tests and benchmarks (tests/web, bench/). What they call or replace: a
    // key event for the program (every key of the page goes through page.push), the wait for the
    // program to have read every key, the conversions and the opening of a font file, and
    // onPresent, called after each present is drawn, for measurements.
    push: keyboard.push,
    whenIdle: keyboard.whenIdle,
    conversions: conversions.load,
    convert: conversions.convert,
    openAsKdf: files.openAsKdf,
    downloadConverted: conversions.downloadConverted,
    onPresent: null,
    // What they read or wait on: the format table and code pages the conversions take, the page
    // ready to run, the run going and waiting for a key, its exit code and screen code page and
    // font, the presents and the speaker's changes so far, the last copy onto C:, and the times
    // of the first wait for a key, the last key and the last press of the pointer (pointer.js
    // writes it), in the page's clock.
    formats: conversions.formats,
    codePages: conversions.codePages,
    ready: false,
    get running() { return keyboard.running; },
    get waiting() { return keyboard.waiting; },
    exitCode: undefined,
    screenCodePage: undefined,
    get font() { return display.font; },
    presents: 0,
    tones: speaker.tones,
    copying: Promise.resolve(),
    get readyAt() { return keyboard.readyAt; },
    lastKeyTime: undefined,
    pointerDownTime: undefined,
  };
  Module.fenroPage = page;
  window.fenroPage = page;

  // Copies files onto C:, as page.copying until it has ended.
  function copyOn(given) {
    page.copying = files.copyOn(given);
    return page.copying;
  }

  // The code page of the run's screen and keys, made in the program's memory, and the screen's
  // font in it: CP437 and none are the program's own, any other page's table comes from the
  // conversions module, which carries the tables.
  async function screenCodePage(name) {
    let codePage;
    if (name === 'CP437' || name === 'none') {
      codePage = ccall('fenro_code_page', 'number', ['string', 'number', 'number'], [name, 0, 0]);
    } else {
      const table = await conversions.codePageTable(name);
      const at = _malloc(256 * 4);
      HEAPU32.set(table.subarray(0, 256), at >> 2);
      codePage = ccall('fenro_code_page', 'number', ['string', 'number', 'number'],
                       [name, at, table[256]]);
      _free(at);
    }
    const fontAt = _fenro_font(codePage);
    display.font = HEAPU8.slice(fontAt, fontAt + 256 * SCREEN.GLYPH_HEIGHT);
    page.screenCodePage = name;
    return codePage;
  }

  async function run() {
    const args = params.get('args') || '';
    const adapter = params.get('adapter') || '';
    keyboard.start();
    $('#ended').hidden = true;
    tell(`Running${args ? ` with ${args}` : ''}.${Module.fenroDrive.kept ? ''
      : ' C: is in memory only: its files will not be kept after this page closes.'}`);
    let code;
    try {
      const codePage = await screenCodePage(choices.codePage());
      code = await ccall('fenro_run', 'number', ['string', 'string', 'number'],
                         [adapter, args, codePage], { async: true });
    } catch (error) {
      code = `an error: ${error}`;
    }
    page.exitCode = code;
    $('#ended-text').textContent = `FENRO has ended (exit code ${code}).`;
    $('#ended').hidden = false;
    tell('Ended.');
    keyboard.stop();
  }

  function wirePage(canvas) {
    display.wire(canvas);
    speaker.wire();
    keyboard.wire(page, $('#break'), $('#function-keys'));
    Module.fenroPointer.wire(page, canvas);
    Module.fenroTouchKeys.wire(page, $('#touch-keys'));
    $('#restart').onclick = () => {
      canvas.focus();
      run();
    };
    // After a control of the page (a button, a link, a file input, the screen as text), the
    // next key is the program's again.
    const backToScreen = () => canvas.focus();
    document.addEventListener('click', (e) => {
      if (e.target.closest && e.target.closest('button, a, summary')) backToScreen();
    });
    for (const input of document.querySelectorAll('input[type=file]')) {
      input.addEventListener('change', backToScreen);
      input.addEventListener('cancel', backToScreen);
    }
    $('#open-fonts').onchange = async (e) => {
      await copyOn([...e.target.files]);
      e.target.value = '';
    };
    choices.wire($('#codepage'), $('#size'), (name) => {
      tell(keyboard.running ? `The screen and keys take ${name} when FENRO starts again; ` +
        'opening and downloading take it now.' : `Code page ${name}.`);
    });
    // Every ending of every format the conversions read, from the format table.
    $('#convert-font').accept = conversions.formats.filter((row) => row.reads)
      .flatMap((row) => row.endings).concat('.zip').join(',');
    $('#backup').onclick = () => conversions.download(Module.fenroBackup.fileName(),
      Module.fenroBackup.archive());
    $('#convert-font').onchange = async (e) => {
      if (Module.fenroBackup.isZip(e.target.files[0])) {
        await copyOn([...e.target.files]);
        e.target.value = '';
        return;
      }
      try {
        const { name, notes: text } = await files.openAsKdf(e.target.files[0],
          choices.openOptions());
        note(`Opened as ${name}. ${text}`);
      } catch (error) {
        note(error.message);
      }
      e.target.value = '';
    };
    document.addEventListener('dragover', (e) => {
      e.preventDefault();
      document.body.classList.add('dragging');
    });
    document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
    document.addEventListener('drop', (e) => {
      e.preventDefault();
      document.body.classList.remove('dragging');
      copyOn([...e.dataTransfer.files]);
    });
  }

  Module.onRuntimeInitialized = async () => {
    const canvas = $('#screen');
    wirePage(canvas);
    await files.open();
    page.ready = true;
    canvas.focus();
    run();
  };
})();
