// Drive C: in the browser's storage. The page's file system holds C: in memory; each change the
// program or the page makes reaches IndexedDB as a change of the files it touched, never as a
// copy of the whole tree, so every tab of the page shares one drive: a tab writes only what it
// changed, under the drive's Web Lock, and tells the other tabs (BroadcastChannel), which read
// those files again so their listing and their program's next directory read show them.
// Where storage cannot be had, C: stays in memory only, and the page says so.

(function () {
  'use strict';

  const ROOT = FENRO_CONSTANTS.DRIVE_ROOT;
  // The layout emscripten's IDBFS gave the database, so a drive kept by earlier pages reads as it
  // was: one entry a path ("/c/NAME"), a folder without contents.
  const DATABASE = ROOT;
  const VERSION = 21;
  const STORE = 'FILE_DATA';
  const LOCK = 'fenro drive C:';
  // The hidden names of a save or a copy under way; one found at the start was left by a tab
  // that closed in the middle of writing, and goes.
  const HIDDEN_PREFIX = FENRO_CONSTANTS.HIDDEN_PREFIX;
  const HIDDEN = new RegExp(`/${HIDDEN_PREFIX.replace(/[.]/g, '\\.')}[^/]*$`);
  const FILE_MODE = 0o100666;

  const drive = {
    kept: false,        // false: C: is in memory only
    refusal: '',        // why the browser's storage cannot be had
    onChange: () => {}, // called after another tab's change reached this tab's C:
    onLost: () => {},   // called when the storage is taken away while the page runs
  };
  Module.fenroDrive = drive;

  let database = null;
  let channel = null;
  // One storage request after another, each ending with an outcome, so none waits behind one
  // that failed.
  let queue = Promise.resolve();
  function enqueue(work) {
    const done = queue.then(work);
    queue = done.catch(() => {});
    return done;
  }

  // What the browser refused, in words.
  drive.describe = (error) => {
    const name = error && error.name;
    if (name === 'QuotaExceededError') return `its storage for this page is full (${name})`;
    if (name === 'SecurityError') return `it blocks this page's storage (${name})`;
    if (name === 'VersionError') return `another tab holds a newer version of drive C: (${name})`;
    if (name === 'NotFoundError' && !self.indexedDB) return 'it has no IndexedDB';
    return name ? `${name}${error.message ? `: ${error.message}` : ''}` : String(error);
  };

  // A request's outcome as a promise; the error event is kept from reaching the page as an
  // uncaught one.
  function requested(request) {
    return new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = (event) => {
        event.preventDefault();
        reject(request.error);
      };
    });
  }

  function finished(transaction) {
    return new Promise((resolve, reject) => {
      transaction.oncomplete = () => resolve();
      transaction.onabort = () => reject(transaction.error ||
        new DOMException('the browser aborted the write', 'AbortError'));
    });
  }

  function openDatabase() {
    if (!self.indexedDB) {
      return Promise.reject(new DOMException('this browser has no IndexedDB', 'NotFoundError'));
    }
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(DATABASE, VERSION);  // may throw SecurityError
      request.onupgradeneeded = () => {
        const db = request.result;
        const store = db.objectStoreNames.contains(STORE)
          ? request.transaction.objectStore(STORE) : db.createObjectStore(STORE);
        if (!store.indexNames.contains('timestamp')) {
          store.createIndex('timestamp', 'timestamp', { unique: false });
        }
      };
      // An older page holding the drive open keeps this one from setting it up: run in memory
      // rather than wait for it to close.
      request.onblocked = () => reject(
        new DOMException('another tab holds drive C: open at an older version', 'VersionError'));
      requested(request).then(resolve, reject);
    });
  }

  // Puts one entry of the storage on C: in memory, or takes the path away where storage has
  // none. A file is written under a hidden name and renamed, so a reader of C: never sees half.
  function place(path, entry) {
    const found = FS.analyzePath(path);
    if (!entry) {
      if (found.exists && FS.isFile(found.object.mode)) FS.unlink(path);
      return;
    }
    if (entry.contents === undefined) {
      if (!found.exists) FS.mkdirTree(path);
      return;
    }
    const dir = path.slice(0, path.lastIndexOf('/'));
    if (!FS.analyzePath(dir).exists) FS.mkdirTree(dir);
    if (found.exists && FS.isDir(found.object.mode)) return;  // a folder of this tab's keeps it
    const hidden = `${dir}/${HIDDEN_PREFIX}page`;
    FS.writeFile(hidden, entry.contents);
    FS.chmod(hidden, entry.mode & 0o7777);
    FS.rename(hidden, path);
    const time = entry.timestamp instanceof Date ? entry.timestamp.getTime() : Date.now();
    FS.utime(path, time, time);
  }

  // Reads the whole drive into memory, removing the hidden files a closed tab left.
  async function load() {
    const transaction = database.transaction(STORE, 'readwrite');
    const store = transaction.objectStore(STORE);
    const [keys, entries] = await Promise.all([requested(store.getAllKeys()),
      requested(store.getAll())]);
    keys.forEach((key, i) => {
      if (HIDDEN.test(key)) store.delete(key);
      else if (typeof key === 'string' && key.startsWith(`${ROOT}/`)) place(key, entries[i]);
    });
    await finished(transaction);
  }

  // Opens the storage and reads C: from it; without it, C: is an empty drive in memory.
  drive.open = async () => {
    FS.mkdir(ROOT);
    try {
      database = await openDatabase();
      await load();
    } catch (error) {
      if (database) database.close();
      database = null;
      drive.refusal = drive.describe(error);
      return;
    }
    drive.kept = true;
    // A newer page wants the drive: let it have it, and keep C: here in memory from now on.
    database.onversionchange = () => {
      database.close();
      database = null;
      drive.kept = false;
      drive.refusal = drive.describe({ name: 'VersionError' });
      drive.onLost();
    };
    if (self.BroadcastChannel) {
      channel = new BroadcastChannel(LOCK);
      channel.onmessage = (event) => enqueue(() => reread(event.data)).catch(() => {});
    }
  };

  // Another tab changed these paths: read them from the storage again.
  async function reread(paths) {
    if (!database) return;
    const store = database.transaction(STORE, 'readonly').objectStore(STORE);
    const entries = await Promise.all(paths.map((path) => requested(store.get(path))));
    paths.forEach((path, i) => place(path, entries[i]));
    drive.onChange();
  }

  function locked(work) {
    return navigator.locks ? navigator.locks.request(LOCK, work) : work();
  }

  // Writes the changes in one transaction: each {path, bytes, mode} is a file's new contents,
  // each {path, folder: true} a folder, each {path} alone a removal. Resolves with null when the
  // storage holds them (or C: is in memory only), or with the error the browser gave.
  drive.apply = (changes) => enqueue(async () => {
    if (!database || changes.length === 0) return null;
    try {
      await locked(() => write(changes));
    } catch (error) {
      // Firefox leaves a connection whose write hit the quota refusing every later one: the
      // next request gets a new connection.
      await reconnect();
      return error;
    }
    if (channel) channel.postMessage(changes.map((change) => change.path));
    return null;
  });

  function write(changes) {
    const timestamp = new Date();
    const transaction = database.transaction(STORE, 'readwrite');
    const store = transaction.objectStore(STORE);
    const done = finished(transaction);
    try {
      for (const change of changes) {
        if (change.folder) store.put({ timestamp, mode: 0o40777 }, change.path);
        else if (change.bytes) {
          store.put({ timestamp, mode: change.mode || FILE_MODE, contents: change.bytes },
            change.path);
        } else store.delete(change.path);
      }
    } catch (error) {
      done.catch(() => {});
      try { transaction.abort(); } catch (ignored) { /* already ended */ }
      throw error;
    }
    return done;
  }

  async function reconnect() {
    if (!database) return;
    const handler = database.onversionchange;
    database.close();
    try {
      database = await openDatabase();
      database.onversionchange = handler;
    } catch (error) {
      database = null;
      drive.kept = false;
      drive.refusal = drive.describe(error);
      drive.onLost();
    }
  }

  // Every file of the drive's own folder, as the page lists them.
  drive.files = () => FS.readdir(ROOT)
    .filter((name) => !name.startsWith('.'))
    .filter((name) => FS.isFile(FS.stat(drive.path(name)).mode))
    .sort();

  drive.place = place;
  // The path of a file of C:'s own folder.
  drive.path = (name) => `${ROOT}/${name}`;
})();
