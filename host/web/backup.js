// The backup of drive C:: every file the page lists, in one .zip as the files are on C:; and a
// .zip given back (to the copy input, a drop, or the font input) becomes its files, copied onto
// C: as a drop of those files would be.

(function () {
  'use strict';

  const zip = Module.fenroZip;

  const backup = {};
  Module.fenroBackup = backup;

  backup.isZip = (file) => /\.zip$/i.test(file.name);

  // The archive of C:'s files, each with its time of last change.
  backup.archive = () => zip.write(Module.fenroDrive.files().map((name) => {
    const path = Module.fenroDrive.path(name);
    return { name, bytes: FS.readFile(path), time: FS.stat(path).mtime.getTime() };
  }));

  // Named for the day, so backups of several days sit side by side.
  backup.fileName = () => {
    const day = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return `fenro-c-${day.getFullYear()}-${two(day.getMonth() + 1)}-${two(day.getDate())}.zip`;
  };

  // The files given, each .zip among them replaced by the files it holds (named without the
  // archive's folders, as a drop of them would name them); what could not be had is told in
  // notes, one a line.
  backup.expand = async (given) => {
    const files = [];
    const notes = [];
    for (const file of given) {
      if (!backup.isZip(file)) {
        files.push(file);
        continue;
      }
      let entries;
      try {
        entries = await zip.read(new Uint8Array(await file.arrayBuffer()));
      } catch (error) {
        notes.push(`${file.name}: ${error.message}`);
        continue;
      }
      for (const entry of entries) {
        if (entry.name.startsWith('__MACOSX/')) continue;  // macOS's resource forks
        if (entry.error) notes.push(`${file.name}: ${entry.name}: ${entry.error}`);
        else files.push(new File([entry.bytes], entry.name.slice(entry.name.lastIndexOf('/') + 1)));
      }
    }
    return { files, notes };
  };
})();
