// The page around the program: it draws the machine's display on the canvas, turns keyboard
// events into the machine's keys, sounds the speaker, keeps drive C: in the browser's storage and
// converts fonts. The program's side is web_front_end.cpp, which calls Module.fenroPage.

(function () {
  'use strict';

  const { CHARACTER_BASE, EXTENDED_BASE, BREAK } = FENRO_CONSTANTS.KEY_EVENTS;
  const DRIVE = '/c';
  const { TEXT, CGA } = FENRO_CONSTANTS.FORMS;

  // The 16 DOS colours, as the canvas's pixels (little-endian ABGR).
  const PALETTE = [
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
  ].map((rgb) => (0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | (rgb >> 16)) >>> 0);
  const BLACK = PALETTE[0];
  const HERCULES_LIT = PALETTE[15];

  const $ = (selector) => document.querySelector(selector);
  const params = new URLSearchParams(location.search);
  const choices = Module.fenroChoices;  // the code page and the size (choices.js)

  const page = {
    keys: [],           // key events not yet read
    waiter: null,       // resolves the program's wait for a key
    idleWaiters: [],    // resolved when the program waits for a key with none queued
    waiting: false,
    running: false,
    tones: [],          // every change of the speaker, for tests
    presents: 0,
    onPresent: null,    // called after each present is drawn, for measurements
    display: null,
    font: null,
    copying: Promise.resolve(),
  };
  Module.fenroPage = page;
  window.fenroPage = page;

  // --- The display ---

  let canvas = null;
  let context = null;
  let image = null;
  let charPhase = true;    // blinking characters shown
  let cursorPhase = true;  // the cursor shown

  // The scan lines the cursor covers in a 16-line cell: the adapter's shape is in 8 lines on the
  // colour adapter and 14 on the monochrome ones, as the VGA BIOS scales it.
  function cursorLines(shape, adapter) {
    const start = (shape >> 8) & 0x1f;
    const end = shape & 0x1f;
    if ((shape & 0x2000) !== 0) return [];
    const cell = FENRO_CONSTANTS.CURSOR_CELL_LINES[adapter];
    const scale = (line) => Math.min(16, Math.floor((line * 16) / cell));
    const lines = [];
    const add = (from, to) => {
      for (let y = scale(from); y < scale(to + 1); ++y) lines.push(y);
    };
    if (start <= end) add(start, Math.min(end, cell - 1));
    else { add(0, Math.min(end, cell - 1)); add(start, cell - 1); }
    return lines;
  }

  // Foreground, background and underline of an attribute, as the adapter shows it.
  function cellColours(attr, adapter) {
    if (adapter === 0) return [PALETTE[attr & 15], PALETTE[(attr >> 4) & 7], false];
    const fg = attr & 7;
    const bg = (attr >> 4) & 7;
    const bright = (attr & 8) !== 0;
    if (fg === 0 && bg === 7) return [BLACK, PALETTE[7], false];  // inverse
    if (fg === 0) return [BLACK, BLACK, false];  // black on black
    return [bright ? PALETTE[15] : PALETTE[7], BLACK, fg === 1 && bg === 0];
  }

  function resize(width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      image = null;
    }
    if (!image) image = context.createImageData(width, height);
    return new Uint32Array(image.data.buffer);
  }

  function drawText(d) {
    const pixels = resize(720, 400);
    const font = page.font;
    for (let row = 0; row < 25; ++row) {
      for (let column = 0; column < 80; ++column) {
        const at = (row * 80 + column) * 2;
        const ch = d.data[at];
        const attr = d.data[at + 1];
        let [fg, bg, underline] = cellColours(attr, d.adapter);
        if ((attr & 0x80) !== 0 && !charPhase) fg = bg;
        // Line-drawing characters fill the ninth column with their eighth, as the VGA does.
        const wide = ch >= 0xc0 && ch <= 0xdf;
        let p = row * 16 * 720 + column * 9;
        for (let y = 0; y < 16; ++y, p += 720) {
          let bits = font[ch * 16 + y];
          if (underline && y === 15) bits = 0xff;
          for (let x = 0; x < 8; ++x) pixels[p + x] = bits & (0x80 >> x) ? fg : bg;
          pixels[p + 8] = (wide || (underline && y === 15)) && bits & 1 ? fg : bg;
        }
      }
    }
    if (cursorPhase && d.column < 80 && d.row < 25) {
      const attr = d.data[(d.row * 80 + d.column) * 2 + 1];
      const colour = cellColours(attr, d.adapter)[0];
      for (const y of cursorLines(d.shape, d.adapter)) {
        const p = (d.row * 16 + y) * 720 + d.column * 9;
        for (let x = 0; x < 9; ++x) pixels[p + x] = colour;
      }
    }
  }

  function drawGraphics(d) {
    const cga = d.form === CGA;
    const width = cga ? 640 : 720;
    const height = cga ? 200 : 348;
    const pixels = resize(width, height);
    const lit = cga ? PALETTE[d.colour & 15] : HERCULES_LIT;
    for (let i = 0; i < width * height; ++i) pixels[i] = d.data[i] ? lit : BLACK;
  }

  function draw() {
    const d = page.display;
    if (!d || !page.font) return;
    if (d.form === TEXT) drawText(d);
    else drawGraphics(d);
    context.putImageData(image, 0, 0);
  }

  page.present = (form, data, column, row, shape, colour, adapter, text) => {
    page.display = { form, data, column, row, shape, colour, adapter };
    canvas.dataset.form = ['text', 'cga', 'hercules'][form];
    canvas.dataset.cursor = `${column},${row}`;
    canvas.dataset.shape = shape.toString(16).toUpperCase().padStart(4, '0');
    cursorPhase = true;
    draw();
    $('#screen-text').textContent = text;
    Module.fenroAnnounce.announce(text);
    ++page.presents;
    if (page.onPresent) page.onPresent();
  };

  // The cursor blinks at about 4 Hz, blinking characters at half that, as on the VGA.
  let blinkTick = 0;
  function blink() {
    cursorPhase = !cursorPhase;
    if (++blinkTick % 2 === 0) charPhase = !charPhase;
    const d = page.display;
    if (d && d.form === TEXT) draw();
  }

  // --- Keys ---

  // Resolves the waits for idleness, if the program is idle: checked when it begins to wait, so a
  // check that comes after a new key has arrived leaves them waiting.
  function idle() {
    if (page.running && !(page.waiting && page.keys.length === 0)) return;
    const waiters = page.idleWaiters;
    page.idleWaiters = [];
    for (const resolve of waiters) resolve();
  }

  page.nextKey = () => {
    if (page.keys.length > 0) return page.keys.shift();
    page.waiting = true;
    if (page.readyAt === undefined) page.readyAt = performance.now();
    setTimeout(idle, 0);
    return new Promise((resolve) => { page.waiter = resolve; });
  };

  page.push = (event) => {
    if (!page.running) return;
    if (page.waiter) {
      const resolve = page.waiter;
      page.waiter = null;
      page.waiting = false;
      resolve(event);
    } else {
      page.keys.push(event);
    }
  };

  // Resolves once the program waits for a key and has read every key pushed.
  page.whenIdle = () => new Promise((resolve) => {
    if (!page.running || (page.waiting && page.keys.length === 0)) resolve();
    else page.idleWaiters.push(resolve);
  });

  // Keys the machine knows by scan code, found by the physical key (KeyboardEvent.code) or, on
  // the keypad without Num Lock, by what it does (KeyboardEvent.key): plain, and with Ctrl.
  const S = FENRO_CONSTANTS.SCANS;
  const SCANS = {
    ArrowUp: [S.UP, S.UP], ArrowDown: [S.DOWN, S.DOWN], ArrowLeft: [S.LEFT, S.CTRL_LEFT],
    ArrowRight: [S.RIGHT, S.CTRL_RIGHT], Home: [S.HOME, S.CTRL_HOME], End: [S.END, S.CTRL_END],
    PageUp: [S.PG_UP, S.CTRL_PG_UP], PageDown: [S.PG_DN, S.CTRL_PG_DN], Insert: [S.INS, S.INS],
    Delete: [S.DEL, S.DEL], Clear: [S.CENTRE, S.CENTRE],
    F1: [S.F1, S.F1], F2: [S.F2, S.F2], F3: [S.F3, S.F3], F4: [S.F4, S.F4], F5: [S.F5, S.F5],
    F6: [S.F6, S.F6], F7: [S.F7, S.F7], F8: [S.F8, S.F8], F9: [S.F9, S.F9], F10: [S.F10, S.F10],
    F11: [S.F11, S.F11], F12: [S.F12, S.F12],
  };
  const CONTROLS = { Enter: 13, NumpadEnter: 13, Escape: 27, Backspace: 8, Tab: 9 };
  // PC scan codes of the letter keys A..Z, for Alt with a letter.
  const LETTER_SCANS = S.LETTERS;

  // The machine's key for a keyboard event, or undefined for one it does not take.
  function machineKey(e) {
    if (e.metaKey) return undefined;  // the system's and the browser's own
    const ctrl = e.ctrlKey;
    const alt = e.altKey && !e.getModifierState('AltGraph');
    if (ctrl && (e.code === 'Pause' || e.key === 'Cancel' || e.code === 'Backslash')) return BREAK;
    const scans = SCANS[e.code] || SCANS[e.key];
    if (scans) return EXTENDED_BASE + scans[ctrl ? 1 : 0];
    if (e.code === 'Tab' && e.shiftKey) return EXTENDED_BASE + S.SHIFT_TAB;
    if (CONTROLS[e.code] !== undefined) return CONTROLS[e.code];
    const letter = /^Key([A-Z])$/.exec(e.code);
    const typed = /^[a-zA-Z]$/.test(e.key) ? e.key.toUpperCase() : letter && letter[1];
    if (alt && !ctrl && typed) return EXTENDED_BASE + LETTER_SCANS[typed.charCodeAt(0) - 65];
    if (ctrl && !alt && typed) return typed.charCodeAt(0) - 64;
    if ((!ctrl && !alt) || e.getModifierState('AltGraph')) {
      const chars = [...e.key];
      if (chars.length === 1) return CHARACTER_BASE + chars[0].codePointAt(0);
    }
    return undefined;
  }

  function onKeyDown(e) {
    startAudio();
    const target = e.target;
    if (target && (target.tagName === 'INPUT' || target.tagName === 'BUTTON' || target.tagName === 'SELECT' ||
                   target.tagName === 'SUMMARY' || target.tagName === 'A')) return;
    if (e.isComposing) return;
    const key = machineKey(e);
    if (key === undefined) return;
    e.preventDefault();
    page.lastKeyTime = e.timeStamp;
    page.push(key);
  }

  // --- The speaker ---

  let audio = null;
  let oscillator = null;
  function startAudio() {
    if (!audio && window.AudioContext) audio = new AudioContext();
    if (audio && audio.state === 'suspended') audio.resume();
  }
  page.tone = (frequency) => {
    page.tones.push(frequency);
    if (oscillator) {
      oscillator.stop();
      oscillator = null;
    }
    if (frequency <= 0 || !audio) return;
    oscillator = audio.createOscillator();
    oscillator.type = 'square';
    oscillator.frequency.value = frequency;
    const gain = audio.createGain();
    gain.gain.value = 0.05;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start();
  };

  // --- Drive C: (drive.js keeps it in the browser's storage) ---

  const drive = Module.fenroDrive;
  const EIO = 29;
  let persistAsked = false;

  // What the page says of the drive beside its files.
  function tellKept(text) {
    $('#drive-kept').textContent = text;
  }

  const MEMORY_ONLY = 'C: is in memory only: its files will not be kept after this page ' +
    'closes; the download link of each file keeps it.';
  const MAY_CLEAR = 'The files below are kept in this browser, which may clear them when it ' +
    'runs short of room (a private window, when it closes): the download link of each file ' +
    'keeps a copy.';
  const KEPT = 'The files below are kept in this browser until they are removed.';

  function refused(names, error) {
    const list = names.length > 3 ? `${names.slice(0, 3).join(', ')} and ${names.length - 3} more`
      : names.join(', ');
    setStatus(`The browser refused to keep ${list}: ${drive.describe(error)}.`);
  }

  // The program's save of the hidden file from under the name path: into the storage first, so
  // C: never shows a file the storage refused. 0, or the errno value of a write error.
  page.keep = async (from, path) => {
    const bytes = FS.readFile(from);
    const error = await drive.apply([{ path, bytes, mode: FS.stat(from).mode }]);
    if (error) {
      refused([path.slice(path.lastIndexOf('/') + 1)], error);
      return EIO;
    }
    if (drive.kept && !persistAsked && navigator.storage && navigator.storage.persist) {
      persistAsked = true;
      navigator.storage.persist().then((granted) => tellKept(granted ? KEPT : MAY_CLEAR),
        () => {});
    }
    return 0;
  };

  // Puts files on C: whole, in one storage transaction: [{name, bytes}]. True when they are kept.
  async function putFiles(files) {
    if (files.length === 0) return true;
    const changes = files.map((file) => ({ path: `${DRIVE}/${file.name}`, bytes: file.bytes }));
    const error = await drive.apply(changes);
    if (error) {
      refused(files.map((file) => file.name), error);
      return false;
    }
    for (const change of changes) drive.place(change.path, { contents: change.bytes, mode: 0o666 });
    listFiles();
    return true;
  }

  async function removeFile(name) {
    const path = `${DRIVE}/${name}`;
    const error = await drive.apply([{ path }]);
    if (error) refused([name], error);
    else FS.unlink(path);
    listFiles();
  }

  // A button for each format the conversions write, for a file in a format they read.
  function downloadButtons(name) {
    const lower = name.toLowerCase();
    const readable = page.formats.some((row) => row.reads &&
      row.endings.some((ending) => lower.endsWith(ending)));
    if (!readable) return [];
    return page.formats.filter((row) => row.writes && row.button).map((row) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = row.button;
      button.dataset.convert = row.name;
      button.title = `Download ${name} as ${row.button}`;
      button.onclick = () => downloadConverted(name, row.name);
      return button;
    });
  }

  let links = [];
  function listFiles() {
    for (const url of links) URL.revokeObjectURL(url);
    links = [];
    const list = $('#files');
    list.replaceChildren();
    for (const name of drive.files()) {
      const bytes = FS.readFile(`${DRIVE}/${name}`);
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.download = name;
      link.href = URL.createObjectURL(new Blob([bytes]));
      links.push(link.href);
      link.textContent = `${name} (${bytes.length} bytes)`;
      item.append(link);
      item.append(...downloadButtons(name));
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.textContent = 'Remove';
      remove.dataset.remove = name;
      remove.onclick = () => removeFile(name);
      item.append(remove);
      list.append(item);
    }
    // How to begin, until C: holds a font the program lists.
    $('#first-steps').hidden = drive.files().some((name) => /\.kd.?$/i.test(name));
  }
  page.listFiles = listFiles;

  // A name the drive takes: one file in C:'s own folder, as the native drive's names are.
  function unfitName(name) {
    return /[/\\\0]/.test(name) || name === '.' || name === '..' || name === '';
  }

  // Copies files onto C:, all in one storage transaction, telling how far it has come; a name
  // the drive cannot take is told and left out.
  async function copyOntoDrive(given) {
    const { files, notes } = await Module.fenroBackup.expand(given);
    const refusedNames = [];
    const read = [];
    let n = 0;
    for (const file of files) {
      ++n;
      if (files.length > 1) setStatus(`Copying ${n} of ${files.length} onto C:…`);
      if (unfitName(file.name)) refusedNames.push(file.name);
      else read.push({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
    }
    if (read.length > 1) setStatus(`Writing ${read.length} files to the browser's storage…`);
    const kept = await putFiles(read);
    if (kept && files.length > 1) setStatus(`Copied ${read.length} of ${files.length} files onto C:.`);
    if (refusedNames.length > 0 || notes.length > 0) {
      $('#convert-notes').textContent = notes.concat(refusedNames.map((name) => `${quote(name)}: ` +
        'not copied: a name on C: holds no /, \\, NUL or .. part')).join('\n');
    }
  }

  // A copy's every failure is told, never left uncaught halfway. The last copy is
  // page.copying, which resolves when it has ended.
  function copyFilesOn(files) {
    return copyOntoDrive(files).catch((error) => setStatus(`The copy onto C: failed: ${error}`));
  }

  // --- Conversions ---

  // The formats (one row each: name, names, endings, reads, writes, button) and the code pages
  // the conversions take, made at build time of the program's own tables.
  page.formats = FENRO_FORMATS;
  page.codePages = FENRO_CODE_PAGES;

  // The conversions are a module of their own, with FreeType, loaded when first asked for: from
  // inside the single file, or from the script beside this one on a server.
  let conversions = null;
  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`${src} cannot be loaded`));
      document.head.append(script);
    });
  }
  page.conversions = () => {
    if (!conversions) {
      const inline = typeof FENRO_CONVERSIONS_WASM === 'string';
      conversions = (typeof FenroConversions === 'function' ? Promise.resolve()
        : loadScript('fenro-conversions.js'))
        .then(() => FenroConversions(inline
          ? { instantiateWasm: fenroInlineWasm(FENRO_CONVERSIONS_WASM) } : {}));
    }
    return conversions;
  };

  function cString(module, text) {
    const bytes = new TextEncoder().encode(text);
    const at = module._malloc(bytes.length + 1);
    module.HEAPU8.set(bytes, at);
    module.HEAPU8[at + bytes.length] = 0;
    return at;
  }

  // The conversion of `fenro --convert SOURCE TARGET OPTIONS...`: the formats by the names'
  // endings, options as the command line takes them (['--codepage', 'KOI8-R', '--size', '8x16']).
  // Resolves to { ok, bytes, message, width, height }: the notes or the error in message, one a
  // line; a PNG gives the specimen's grey pixels, one byte each, and its width and height.
  async function convert(bytes, source, target, options = []) {
    const module = await page.conversions();
    const at = module._malloc(Math.max(1, bytes.length));
    module.HEAPU8.set(bytes, at);
    const strings = [source, target, options.join('\n')].map((text) => cString(module, text));
    const status = module._fenro_convert(at, bytes.length, ...strings);
    module._free(at);
    for (const stringAt of strings) module._free(stringAt);
    const data = module._fenro_result_data();
    return {
      ok: status === 0,
      bytes: module.HEAPU8.slice(data, data + module._fenro_result_size()),
      message: module.UTF8ToString(module._fenro_result_message()).trimEnd(),
      width: module._fenro_result_width(),
      height: module._fenro_result_height(),
    };
  }

  function quote(name) {
    const at = cString(Module, name);
    const quoted = UTF8ToString(_fenro_quote(at));
    _free(at);
    return quoted;
  }

  // Unpacks gzip as it streams, no further than the cap a font file has; throws with the native
  // reader's words, naming the file.
  async function gunzip(bytes, name) {
    const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'))
      .getReader();
    const cap = _fenro_font_file_cap();
    const parts = [];
    let size = 0;
    for (;;) {
      let step;
      try {
        step = await reader.read();
      } catch (error) {
        const short = /truncat|end of|unexpected end|premature/i.test(String(error && error.message));
        throw new Error(`${quote(name)}: gzip: ${short ? 'the data are cut short'
          : `the data are damaged (${error && error.message})`}`);
      }
      if (step.done) break;
      size += step.value.length;
      if (size > cap) {
        reader.cancel().catch(() => {});
        throw new Error(`${quote(name)}: gzip: unpacks to more than ${capText()}`);
      }
      parts.push(step.value);
    }
    const plain = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      plain.set(part, at);
      at += part.length;
    }
    return plain;
  }

  function capText() {
    return UTF8ToString(_fenro_font_file_cap_text());
  }

  // The name without the ending of its format, as the format table has them.
  function baseName(name) {
    const lower = name.toLowerCase();
    for (const row of page.formats) {
      const ending = row.endings.find((each) => lower.endsWith(each));
      if (ending) return name.slice(0, name.length - ending.length);
    }
    return name;
  }

  // A font file as a KDF on C:; returns the name it got, or throws with the reader's message.
  async function openAsKdf(file, options = []) {
    // The file is read only once it is known to be within the cap, as the native reader does.
    if (file.size > _fenro_font_file_cap()) {
      throw new Error(`${quote(file.name)}: larger than ${capText()}`);
    }
    let bytes = new Uint8Array(await file.arrayBuffer());
    if (bytes[0] === 0x1f && bytes[1] === 0x8b) bytes = await gunzip(bytes, file.name);
    const name = `${baseName(file.name)}.kdf`;
    if (unfitName(name)) throw new Error(`${quote(file.name)}: not opened: a name on C: holds ` +
      'no /, \\, NUL or .. of its own');
    const result = await convert(bytes, file.name, name, options);
    if (!result.ok) throw new Error(result.message);
    if (!(await putFiles([{ name, bytes: result.bytes }]))) throw new Error(`${name} was not kept`);
    return { name, notes: result.message };
  }
  page.openAsKdf = openAsKdf;

  function download(name, blob) {
    const link = document.createElement('a');
    link.download = name;
    link.href = URL.createObjectURL(blob);
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  function specimenPng(result) {
    const picture = document.createElement('canvas');
    picture.width = result.width;
    picture.height = result.height;
    const context2d = picture.getContext('2d');
    const data = context2d.createImageData(result.width, result.height);
    for (let i = 0; i < result.bytes.length; ++i) {
      data.data.set([result.bytes[i], result.bytes[i], result.bytes[i], 255], i * 4);
    }
    context2d.putImageData(data, 0, 0);
    return new Promise((resolve) => picture.toBlob(resolve, 'image/png'));
  }

  // A file of C: in another format, with the page's code page and size unless options are given.
  async function downloadConverted(name, format, options = choices.downloadOptions()) {
    const target = `${baseName(name)}.${format}`;
    let bytes = FS.readFile(`${DRIVE}/${name}`);
    try {
      if (bytes[0] === 0x1f && bytes[1] === 0x8b) bytes = await gunzip(bytes, name);
    } catch (error) {
      $('#convert-notes').textContent = error.message;
      return;
    }
    const result = await convert(bytes, name, target, options);
    if (!result.ok) {
      $('#convert-notes').textContent = `${name}: ${result.message}`;
      return;
    }
    const blob = format === 'png' ? await specimenPng(result) : new Blob([result.bytes]);
    download(target, blob);
  }
  page.convert = convert;
  page.downloadConverted = downloadConverted;

  // --- The run ---

  // The code page of the run's screen and keys, made in the program's memory, and the screen's
  // font in it: CP437 and none are the program's own, any other page's table comes from the
  // conversions module, which carries the tables.
  async function screenCodePage(name) {
    let codePage;
    if (name === 'CP437' || name === 'none') {
      codePage = ccall('fenro_code_page', 'number', ['string', 'number', 'number'], [name, 0, 0]);
    } else {
      const module = await page.conversions();
      const nameAt = cString(module, name);
      const tableAt = module._fenro_code_page_table(nameAt);
      module._free(nameAt);
      if (!tableAt) throw new Error(`no code page ${name}`);
      const table = new Uint32Array(module.HEAPU8.buffer, tableAt, 257).slice();
      const at = _malloc(256 * 4);
      HEAPU32.set(table.subarray(0, 256), at >> 2);
      codePage = ccall('fenro_code_page', 'number', ['string', 'number', 'number'],
                       [name, at, table[256]]);
      _free(at);
    }
    const fontAt = _fenro_font(codePage);
    page.font = HEAPU8.slice(fontAt, fontAt + 256 * 16);
    page.screenCodePage = name;
    return codePage;
  }

  function setStatus(text) {
    $('#status').textContent = text;
  }

  async function run() {
    const args = params.get('args') || '';
    const adapter = params.get('adapter') || '';
    page.keys = [];
    page.running = true;
    $('#ended').hidden = true;
    setStatus(`Running${args ? ` with ${args}` : ''}.${drive.kept ? ''
      : ' C: is in memory only: its files will not be kept after this page closes.'}`);
    let code;
    try {
      const codePage = await screenCodePage(choices.codePage());
      code = await ccall('fenro_run', 'number', ['string', 'string', 'number'],
                         [adapter, args, codePage], { async: true });
    } catch (error) {
      code = `an error: ${error}`;
    }
    page.running = false;
    page.waiting = false;
    page.waiter = null;
    page.exitCode = code;
    $('#ended-text').textContent = `FENRO has ended (exit code ${code}).`;
    $('#ended').hidden = false;
    setStatus('Ended.');
    idle();
  }

  function wirePage() {
    canvas = $('#screen');
    context = canvas.getContext('2d');
    document.addEventListener('keydown', onKeyDown);
    document.addEventListener('mousedown', startAudio);
    document.addEventListener('touchstart', startAudio, { passive: true });
    Module.fenroPointer.wire(page, canvas);
    Module.fenroTouchKeys.wire(page, $('#touch-keys'));
    $('#break').onclick = () => page.push(BREAK);
    // F1 to F10 as buttons too: some browsers keep a function key for themselves (F6, F10).
    for (let n = 1; n <= 10; ++n) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = `F${n}`;
      button.dataset.key = `F${n}`;
      button.onclick = () => page.push(EXTENDED_BASE + SCANS[`F${n}`][0]);
      $('#function-keys').append(button);
    }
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
      page.copying = copyFilesOn([...e.target.files]);
      await page.copying;
      e.target.value = '';
    };
    choices.wire($('#codepage'), $('#size'), (name) => {
      setStatus(page.running ? `The screen and keys take ${name} when FENRO starts again; ` +
        'opening and downloading take it now.' : `Code page ${name}.`);
    });
    // Every ending of every format the conversions read, from the format table.
    $('#convert-font').accept = page.formats.filter((row) => row.reads)
      .flatMap((row) => row.endings).concat('.zip').join(',');
    $('#backup').onclick = () => download(Module.fenroBackup.fileName(), Module.fenroBackup.archive());
    $('#convert-font').onchange = async (e) => {
      const notes = $('#convert-notes');
      if (Module.fenroBackup.isZip(e.target.files[0])) {
        page.copying = copyFilesOn([...e.target.files]);
        await page.copying;
        e.target.value = '';
        return;
      }
      try {
        const { name, notes: text } = await openAsKdf(e.target.files[0], choices.openOptions());
        notes.textContent = `Opened as ${name}. ${text}`;
      } catch (error) {
        notes.textContent = error.message;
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
      page.copying = copyFilesOn([...e.dataTransfer.files]);
    });
    setInterval(blink, 133);
  }

  Module.onRuntimeInitialized = async () => {
    wirePage();
    drive.onChange = listFiles;
    drive.onLost = () => {
      tellKept(MEMORY_ONLY);
      setStatus(`C: is in memory only from now on: the browser refused its storage: ${drive.refusal}.`);
    };
    await drive.open();
    listFiles();
    if (!drive.kept) {
      tellKept(`${MEMORY_ONLY} (The browser refused its storage: ${drive.refusal}.)`);
    } else {
      // Until the browser tells it keeps C: for good (and where it cannot tell), it may clear it.
      tellKept(MAY_CLEAR);
      if (navigator.storage && navigator.storage.persisted) {
        navigator.storage.persisted().then((kept) => tellKept(kept ? KEPT : MAY_CLEAR), () => {});
      }
    }
    page.ready = true;
    canvas.focus();
    run();
  };
})();
