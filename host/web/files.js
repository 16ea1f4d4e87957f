// The files of drive C: as the page shows and changes them: the program's saves kept in the
// browser's storage first (drive.js), the listing of C: with each file's download link, its
// conversions' buttons and its Remove button, files copied on (a .zip as its files: backup.js),
// a font opened as a KDF, and what the page says of how long C: is kept. page.js calls
// Module.fenroFiles.open once the program's runtime is there.

Module.fenroFiles = (function () {
  'use strict';

  const drive = Module.fenroDrive;
  const conversions = Module.fenroConversions;
  const { tell, note } = Module.fenroStatus;
  const quote = conversions.quote;

  let persistAsked = false;
  let links = [];  // the listing's object URLs, revoked when it is made again

  // What the page says of the drive beside its files.
  function tellKept(text) {
    document.querySelector('#drive-kept').textContent = text;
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
    tell(`The browser refused to keep ${list}: ${drive.describe(error)}.`);
  }

  // The program's save of the hidden file from under the name path (web_host_folder.cpp): into
  // the storage first, so C: never shows a file the storage refused. 0, or the errno value of a
  // write error.
  async function keep(from, path) {
    const bytes = FS.readFile(from);
    const error = await drive.apply([{ path, bytes, mode: FS.stat(from).mode }]);
    if (error) {
      refused([path.slice(path.lastIndexOf('/') + 1)], error);
      return FENRO_CONSTANTS.EIO;
    }
    if (drive.kept && !persistAsked && navigator.storage && navigator.storage.persist) {
      persistAsked = true;
      navigator.storage.persist().then((granted) => tellKept(granted ? KEPT : MAY_CLEAR),
        () => {});
    }
    return 0;
  }

  // Puts files on C: whole, in one storage transaction: [{name, bytes}]. True when they are kept.
  async function putFiles(files) {
    if (files.length === 0) return true;
    const changes = files.map((file) => ({ path: drive.path(file.name), bytes: file.bytes }));
    const error = await drive.apply(changes);
    if (error) {
      refused(files.map((file) => file.name), error);
      return false;
    }
    for (const change of changes) drive.place(change.path, { contents: change.bytes, mode: 0o666 });
    list();
    return true;
  }

  async function removeFile(name) {
    const path = drive.path(name);
    const error = await drive.apply([{ path }]);
    if (error) refused([name], error);
    else FS.unlink(path);
    list();
  }

  // The listing of C:, made again whenever C: changed (web_host_folder.cpp tells of the
  // program's saves).
  function list() {
    for (const url of links) URL.revokeObjectURL(url);
    links = [];
    const listing = document.querySelector('#files');
    listing.replaceChildren();
    for (const name of drive.files()) {
      const bytes = FS.readFile(drive.path(name));
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.download = name;
      link.href = URL.createObjectURL(new Blob([bytes]));
      links.push(link.href);
      link.textContent = `${name} (${bytes.length} bytes)`;
      item.append(link);
      item.append(...conversions.downloadButtons(name));
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.textContent = 'Remove';
      remove.dataset.remove = name;
      remove.onclick = () => removeFile(name);
      item.append(remove);
      listing.append(item);
    }
    // How to begin, until C: holds a font the program lists.
    document.querySelector('#first-steps').hidden =
      drive.files().some((name) => /\.kd.?$/i.test(name));
  }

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
      if (files.length > 1) tell(`Copying ${n} of ${files.length} onto C:…`);
      if (unfitName(file.name)) refusedNames.push(file.name);
      else read.push({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
    }
    if (read.length > 1) tell(`Writing ${read.length} files to the browser's storage…`);
    const kept = await putFiles(read);
    if (kept && files.length > 1) tell(`Copied ${read.length} of ${files.length} files onto C:.`);
    if (refusedNames.length > 0 || notes.length > 0) {
      note(notes.concat(refusedNames.map((name) => `${quote(name)}: ` +
        'not copied: a name on C: holds no /, \\, NUL or .. part')).join('\n'));
    }
  }

  // A copy's every failure is told, never left uncaught halfway; the promise resolves when the
  // copy has ended.
  function copyOn(files) {
    return copyOntoDrive(files).catch((error) => tell(`The copy onto C: failed: ${error}`));
  }

  // A font file as a KDF on C:; returns the name it got, or throws with the reader's message.
  async function openAsKdf(file, options = []) {
    const bytes = await conversions.readFontFile(file);
    const name = `${conversions.baseName(file.name)}.kdf`;
    if (unfitName(name)) throw new Error(`${quote(file.name)}: not opened: a name on C: holds ` +
      'no /, \\, NUL or .. of its own');
    const result = await conversions.convert(bytes, file.name, name, options);
    if (!result.ok) throw new Error(result.message);
    if (!(await putFiles([{ name, bytes: result.bytes }]))) throw new Error(`${name} was not kept`);
    return { name, notes: result.message };
  }

  // Opens C: from the browser's storage, lists it and tells how long it is kept.
  async function open() {
    drive.onChange = list;
    drive.onLost = () => {
      tellKept(MEMORY_ONLY);
      tell(`C: is in memory only from now on: the browser refused its storage: ${drive.refusal}.`);
    };
    await drive.open();
    list();
    if (!drive.kept) {
      tellKept(`${MEMORY_ONLY} (The browser refused its storage: ${drive.refusal}.)`);
    } else {
      // Until the browser tells it keeps C: for good (and where it cannot tell), it may clear it.
      tellKept(MAY_CLEAR);
      if (navigator.storage && navigator.storage.persisted) {
        navigator.storage.persisted().then((kept) => tellKept(kept ? KEPT : MAY_CLEAR), () => {});
      }
    }
  }

  return { open, keep, list, copyOn, openAsKdf };
})();
