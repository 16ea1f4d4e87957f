// ZIP archives for the page's backup of C:: written with the stored method (the fonts are small
// and a backup should open anywhere), read with the stored method and, through the browser's
// DecompressionStream, the deflated one most tools write. ZIP's layout is APPNOTE.TXT's: a local
// header before each file's data, then the central directory and its end record.

(function () {
  'use strict';

  const LOCAL = 0x04034b50;
  const CENTRAL = 0x02014b50;
  const END = 0x06054b50;
  const UTF8_NAMES = 0x0800;  // general purpose flag bit 11
  const STORED = 0;
  const DEFLATED = 8;

  const CRC_TABLE = new Uint32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c;
  });

  function crc32(bytes) {
    let c = 0xffffffff;
    for (let i = 0; i < bytes.length; ++i) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  // A time as MS-DOS keeps it in a ZIP header: local time, two seconds a step, from 1980 on.
  function dosTime(ms) {
    const t = new Date(Math.max(ms, new Date(1980, 0, 1).getTime()));
    return {
      time: (t.getHours() << 11) | (t.getMinutes() << 5) | (t.getSeconds() >> 1),
      date: ((t.getFullYear() - 1980) << 9) | ((t.getMonth() + 1) << 5) | t.getDate(),
    };
  }

  // The archive of [{name, bytes, time}] (time in ms), stored, as a Blob.
  function write(files) {
    const parts = [];
    const central = [];
    let offset = 0;
    for (const file of files) {
      const name = new TextEncoder().encode(file.name);
      const ascii = name.every((byte) => byte < 0x80);
      const crc = crc32(file.bytes);
      const { time, date } = dosTime(file.time === undefined ? Date.now() : file.time);
      const header = new DataView(new ArrayBuffer(30));
      header.setUint32(0, LOCAL, true);
      header.setUint16(4, 20, true);  // version needed: 2.0
      header.setUint16(6, ascii ? 0 : UTF8_NAMES, true);
      header.setUint16(8, STORED, true);
      header.setUint16(10, time, true);
      header.setUint16(12, date, true);
      header.setUint32(14, crc, true);
      header.setUint32(18, file.bytes.length, true);
      header.setUint32(22, file.bytes.length, true);
      header.setUint16(26, name.length, true);
      parts.push(header, name, file.bytes);
      const entry = new DataView(new ArrayBuffer(46));
      entry.setUint32(0, CENTRAL, true);
      entry.setUint16(4, 0x0314, true);  // made by: Unix, 2.0, so the mode below counts
      for (let i = 6; i < 30; ++i) entry.setUint8(i, header.getUint8(i - 2));
      entry.setUint32(38, (0o100644 << 16) >>> 0, true);  // a plain file, rw-r--r--
      entry.setUint32(42, offset, true);
      central.push(entry, name);
      offset += 30 + name.length + file.bytes.length;
    }
    const size = central.reduce((sum, part) => sum + part.byteLength, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, END, true);
    end.setUint16(8, files.length, true);
    end.setUint16(10, files.length, true);
    end.setUint32(12, size, true);
    end.setUint32(16, offset, true);
    return new Blob([...parts, ...central, end], { type: 'application/zip' });
  }

  // Names not marked as UTF-8 are UTF-8 when they read as it (Info-ZIP and macOS write them so),
  // else code page 437, ZIP's own.
  const CP437_HIGH = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
    '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ';
  function nameText(bytes, utf8) {
    try {
      return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch (error) {
      if (utf8) throw new Error('a name that is not UTF-8');
      return String.fromCharCode(...bytes).replace(/[\x80-\xff]/g,
        (c) => CP437_HIGH[c.charCodeAt(0) - 0x80]);
    }
  }

  async function inflate(bytes, size) {
    if (typeof DecompressionStream !== 'function') {
      throw new Error('deflated, which this browser cannot unpack');
    }
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    const out = new Uint8Array(size);
    let at = 0;
    const reader = stream.getReader();
    for (;;) {
      let step;
      try {
        step = await reader.read();
      } catch (error) {
        throw new Error('the deflated data are damaged');
      }
      if (step.done) break;
      if (at + step.value.length > size) {
        reader.cancel().catch(() => {});
        throw new Error('unpacks to more than its stated size');
      }
      out.set(step.value, at);
      at += step.value.length;
    }
    if (at !== size) throw new Error('unpacks to less than its stated size');
    return out;
  }

  // The files of an archive's bytes, by its central directory: [{name, bytes}] for each file, or
  // [{name, error}] for one that cannot be had; folders are left out. Throws when the bytes are
  // no ZIP archive.
  async function read(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    let end = -1;
    for (let at = bytes.length - 22; at >= Math.max(0, bytes.length - 22 - 0xffff); --at) {
      if (view.getUint32(at, true) === END) { end = at; break; }
    }
    if (end < 0) throw new Error('not a ZIP archive (it has no central directory)');
    const count = view.getUint16(end + 10, true);
    let at = view.getUint32(end + 16, true);
    if (count === 0xffff || at === 0xffffffff) throw new Error('a ZIP64 archive, which is not read');
    const files = [];
    for (let n = 0; n < count; ++n) {
      if (at + 46 > bytes.length || view.getUint32(at, true) !== CENTRAL) {
        throw new Error('its central directory is damaged');
      }
      const flags = view.getUint16(at + 8, true);
      const method = view.getUint16(at + 10, true);
      const crc = view.getUint32(at + 16, true);
      const packedSize = view.getUint32(at + 20, true);
      const size = view.getUint32(at + 24, true);
      const nameLength = view.getUint16(at + 28, true);
      const skip = nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
      const local = view.getUint32(at + 42, true);
      const name = nameText(bytes.subarray(at + 46, at + 46 + nameLength), flags & UTF8_NAMES);
      at += 46 + skip;
      if (name.endsWith('/')) continue;
      try {
        if (flags & 1) throw new Error('encrypted');
        if (local + 30 > bytes.length || view.getUint32(local, true) !== LOCAL) {
          throw new Error('its header is damaged');
        }
        const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
        if (start + packedSize > bytes.length) throw new Error('the archive is cut short');
        const packed = bytes.subarray(start, start + packedSize);
        let data;
        if (method === STORED && packedSize === size) data = packed.slice();
        else if (method === DEFLATED) data = await inflate(packed, size);
        else throw new Error(`packed by method ${method}, which is not read`);
        if (crc32(data) !== crc) throw new Error('its CRC-32 does not match');
        files.push({ name, bytes: data });
      } catch (error) {
        files.push({ name, error: error.message });
      }
    }
    return files;
  }

  Module.fenroZip = { crc32, write, read };
})();
