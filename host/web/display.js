// The machine's display on the page's canvas: the text screen in the screen's font, with its
// colours, blinking and cursor as the adapter shows them, or a graphics picture; and the screen
// as text beside it, for reading and for a screen reader (announce.js). page.js calls
// Module.fenroDisplay.wire once the canvas is there and hands it each present of the program.

Module.fenroDisplay = (function () {
  'use strict';

  const { TEXT, CGA } = FENRO_CONSTANTS.FORMS;
  // (Destructured from a member only: emscripten's optimizer drops a destructuring of a bare
  // name as if it declared nothing.)
  const {
    COLUMNS, ROWS, WIDTH, HEIGHT, CELL_WIDTH, CELL_HEIGHT, GLYPH_WIDTH, GLYPH_HEIGHT,
  } = FENRO_CONSTANTS.TEXT_SCREEN;
  const PICTURES = FENRO_CONSTANTS.PICTURES;
  const CURSOR = FENRO_CONSTANTS.CURSOR;
  const COLOUR = FENRO_CONSTANTS.ADAPTERS.COLOUR;

  // The CGA's 16 colours, as the canvas's pixels (little-endian ABGR).
  const PALETTE = FENRO_CONSTANTS.CGA_COLOURS
    .map((rgb) => (0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | (rgb >> 16)) >>> 0);
  const BLACK = PALETTE[0];
  const HERCULES_LIT = PALETTE[15];
  // A glyph's row has its leftmost dot in the high bit; an underline is on the cell's last line.
  const LEFTMOST_DOT = 1 << (GLYPH_WIDTH - 1);
  const LAST_LINE = CELL_HEIGHT - 1;

  let canvas = null;
  let context = null;
  let image = null;
  let shown = null;        // the last present: { form, data, column, row, shape, colour, adapter }
  let font = null;         // the screen's glyphs of the 256 codes, GLYPH_HEIGHT bytes each
  let charPhase = true;    // blinking characters shown
  let cursorPhase = true;  // the cursor shown

  // The scan lines the cursor covers in a cell: the adapter's shape is in 8 lines on the colour
  // adapter and 14 on the monochrome ones, as the VGA BIOS scales it.
  function cursorLines(shape, adapter) {
    const start = (shape >> CURSOR.FIRST_LINE_SHIFT) & CURSOR.LINE_MASK;
    const end = shape & CURSOR.LINE_MASK;
    if ((shape & CURSOR.HIDDEN_BIT) !== 0) return [];
    const cell = CURSOR.CELL_LINES[adapter];
    const scale = (line) => Math.min(CELL_HEIGHT, Math.floor((line * CELL_HEIGHT) / cell));
    const covered = [];
    const add = (from, to) => {
      for (let y = scale(from); y < scale(to + 1); ++y) covered.push(y);
    };
    if (start <= end) add(start, Math.min(end, cell - 1));
    else { add(0, Math.min(end, cell - 1)); add(start, cell - 1); }
    return covered;
  }

  // Foreground, background and underline of an attribute, as the adapter shows it.
  function cellColours(attr, adapter) {
    if (adapter === COLOUR) return [PALETTE[attr & 15], PALETTE[(attr >> 4) & 7], false];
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
    const pixels = resize(WIDTH, HEIGHT);
    for (let row = 0; row < ROWS; ++row) {
      for (let column = 0; column < COLUMNS; ++column) {
        const at = (row * COLUMNS + column) * 2;
        const ch = d.data[at];
        const attr = d.data[at + 1];
        let [fg, bg, underline] = cellColours(attr, d.adapter);
        if ((attr & 0x80) !== 0 && !charPhase) fg = bg;
        // Line-drawing characters fill the ninth column with their eighth, as the VGA does.
        const wide = ch >= 0xc0 && ch <= 0xdf;
        let p = row * CELL_HEIGHT * WIDTH + column * CELL_WIDTH;
        for (let y = 0; y < CELL_HEIGHT; ++y, p += WIDTH) {
          let bits = font[ch * GLYPH_HEIGHT + y];
          if (underline && y === LAST_LINE) bits = 0xff;
          for (let x = 0; x < GLYPH_WIDTH; ++x) pixels[p + x] = bits & (LEFTMOST_DOT >> x) ? fg : bg;
          pixels[p + GLYPH_WIDTH] = (wide || (underline && y === LAST_LINE)) && bits & 1 ? fg : bg;
        }
      }
    }
    if (cursorPhase && d.column < COLUMNS && d.row < ROWS) {
      const attr = d.data[(d.row * COLUMNS + d.column) * 2 + 1];
      const colour = cellColours(attr, d.adapter)[0];
      for (const y of cursorLines(d.shape, d.adapter)) {
        const p = (d.row * CELL_HEIGHT + y) * WIDTH + d.column * CELL_WIDTH;
        for (let x = 0; x < CELL_WIDTH; ++x) pixels[p + x] = colour;
      }
    }
  }

  function drawGraphics(d) {
    const cga = d.form === CGA;
    const { WIDTH: width, HEIGHT: height } = cga ? PICTURES.CGA : PICTURES.HERCULES;
    const pixels = resize(width, height);
    const lit = cga ? PALETTE[d.colour & 15] : HERCULES_LIT;
    for (let i = 0; i < width * height; ++i) pixels[i] = d.data[i] ? lit : BLACK;
  }

  function draw() {
    const d = shown;
    if (!d || !font) return;
    if (d.form === TEXT) drawText(d);
    else drawGraphics(d);
    context.putImageData(image, 0, 0);
  }

  // What the program's display shows now (web_front_end.cpp), drawn at once; text is the screen
  // as text, a row a line.
  function present(form, data, column, row, shape, colour, adapter, text) {
    shown = { form, data, column, row, shape, colour, adapter };
    canvas.dataset.form = FENRO_CONSTANTS.FORM_NAMES[form];
    canvas.dataset.cursor = `${column},${row}`;
    canvas.dataset.shape = shape.toString(16).toUpperCase().padStart(4, '0');
    cursorPhase = true;
    draw();
    document.querySelector('#screen-text').textContent = text;
    Module.fenroAnnounce.announce(text);
  }

  // The cursor blinks at about 4 Hz, blinking characters at half that, as on the VGA.
  let blinkTick = 0;
  function blink() {
    cursorPhase = !cursorPhase;
    if (++blinkTick % 2 === 0) charPhase = !charPhase;
    if (shown && shown.form === TEXT) draw();
  }

  function wire(screen) {
    canvas = screen;
    context = canvas.getContext('2d');
    setInterval(blink, 133);
  }

  return {
    wire,
    present,
    // The screen's font, as the run's code page has it (page.js).
    get font() { return font; },
    set font(glyphs) { font = glyphs; },
  };
})();
