// The page's font conversions, `fenro --convert` in the browser: the conversions module (with
// FreeType, loaded when first asked for), a font file read as the native readers read it (within
// their cap, gzip unpacked), a file of C: downloaded in another format, and the code page tables
// the module carries for the run's screen. files.js puts what they make on C:.

Module.fenroConversions = (function () {
  'use strict';

  const choices = Module.fenroChoices;
  const { note } = Module.fenroStatus;

  // The formats (one row each: name, names, endings, reads, writes, button) and the code pages
  // the conversions take, made at build time of the program's own tables.
  const formats = FENRO_CONSTANTS.FORMATS;
  const codePages = FENRO_CODE_PAGES;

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
  function load() {
    if (!conversions) {
      const inline = typeof FENRO_CONVERSIONS_WASM === 'string';
      conversions = (typeof FenroConversions === 'function' ? Promise.resolve()
        : loadScript('fenro-conversions.js'))
        .then(() => FenroConversions(inline
          ? { instantiateWasm: fenroInlineWasm(FENRO_CONVERSIONS_WASM) } : {}));
    }
    return conversions;
  }

  // A string in a module's memory, as C has it; the caller frees it.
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
    const module = await load();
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

  // A name as the program's messages quote it.
  function quote(name) {
    const at = cString(Module, name);
    const quoted = UTF8ToString(_fenro_quote(at));
    _free(at);
    return quoted;
  }

  function capText() {
    return UTF8ToString(_fenro_font_file_cap_text());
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

  // A font file's bytes as the readers take them: gzip unpacked.
  function unpacked(bytes, name) {
    return bytes[0] === 0x1f && bytes[1] === 0x8b ? gunzip(bytes, name) : bytes;
  }

  // A font file given to the page, read only once it is known to be within the cap, as the
  // native reader does; throws with the reader's message.
  async function readFontFile(file) {
    if (file.size > _fenro_font_file_cap()) {
      throw new Error(`${quote(file.name)}: larger than ${capText()}`);
    }
    return unpacked(new Uint8Array(await file.arrayBuffer()), file.name);
  }

  // The name without the ending of its format, as the format table has them.
  function baseName(name) {
    const lower = name.toLowerCase();
    for (const row of formats) {
      const ending = row.endings.find((each) => lower.endsWith(each));
      if (ending) return name.slice(0, name.length - ending.length);
    }
    return name;
  }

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
    let bytes = FS.readFile(Module.fenroDrive.path(name));
    try {
      bytes = await unpacked(bytes, name);
    } catch (error) {
      note(error.message);
      return;
    }
    const result = await convert(bytes, name, target, options);
    if (!result.ok) {
      note(`${name}: ${result.message}`);
      return;
    }
    const blob = format === 'png' ? await specimenPng(result) : new Blob([result.bytes]);
    download(target, blob);
  }

  // A button for each format the conversions write, for a file in a format they read.
  function downloadButtons(name) {
    const lower = name.toLowerCase();
    const readable = formats.some((row) => row.reads &&
      row.endings.some((ending) => lower.endsWith(ending)));
    if (!readable) return [];
    return formats.filter((row) => row.writes && row.button).map((row) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = row.button;
      button.dataset.convert = row.name;
      button.title = `Download ${name} as ${row.button}`;
      button.onclick = () => downloadConverted(name, row.name);
      return button;
    });
  }

  // The characters of a code page's 256 codes and whether it is an OEM page (the 257th), from
  // the module's tables.
  async function codePageTable(name) {
    const module = await load();
    const nameAt = cString(module, name);
    const tableAt = module._fenro_code_page_table(nameAt);
    module._free(nameAt);
    if (!tableAt) throw new Error(`no code page ${name}`);
    return new Uint32Array(module.HEAPU8.buffer, tableAt, 257).slice();
  }

  return {
    formats, codePages, load, convert, quote, readFontFile, baseName, download,
    downloadConverted, downloadButtons, codePageTable,
  };
})();
