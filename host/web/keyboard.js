// The machine's keys: the queue of key events the program reads (web_front_end.cpp waits on
// nextKey), the keyboard's events turned into them, and the buttons of the keys a browser keeps
// for itself. Every key of the page (these, pointer.js's, touch_keys.js's) goes in through
// page.push, so a test may take them there. page.js calls Module.fenroKeyboard.wire with the page.

Module.fenroKeyboard = (function () {
  'use strict';

  const { CHARACTER_BASE, EXTENDED_BASE, BREAK } = FENRO_CONSTANTS.KEY_EVENTS;

  // --- The queue ---

  let keys = [];          // key events not yet read
  let waiter = null;      // resolves the program's wait for a key
  let idleWaiters = [];   // resolved when the program waits for a key with none queued
  let waiting = false;    // the program waits for a key
  let running = false;    // the program runs: keys are queued for it
  let readyAt;            // when the program first waited for a key, in the page's clock

  // Resolves the waits for idleness, if the program is idle: checked when it begins to wait, so a
  // check that comes after a new key has arrived leaves them waiting.
  function idle() {
    if (running && !(waiting && keys.length === 0)) return;
    const waiters = idleWaiters;
    idleWaiters = [];
    for (const resolve of waiters) resolve();
  }

  // The program's next key event, at once or once one is pushed.
  function nextKey() {
    if (keys.length > 0) return keys.shift();
    waiting = true;
    if (readyAt === undefined) readyAt = performance.now();
    setTimeout(idle, 0);
    return new Promise((resolve) => { waiter = resolve; });
  }

  function push(event) {
    if (!running) return;
    if (waiter) {
      const resolve = waiter;
      waiter = null;
      waiting = false;
      resolve(event);
    } else {
      keys.push(event);
    }
  }

  // Resolves once the program waits for a key and has read every key pushed.
  function whenIdle() {
    return new Promise((resolve) => {
      if (!running || (waiting && keys.length === 0)) resolve();
      else idleWaiters.push(resolve);
    });
  }

  // A run begins with no keys queued; once it has ended, keys go nowhere.
  function start() {
    keys = [];
    running = true;
  }
  function stop() {
    running = false;
    waiting = false;
    waiter = null;
    idle();
  }

  // --- The keyboard ---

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

  // The keyboard's keys to the page, but those meant for a control of the page; the Ctrl-Break
  // button (breakButton) and F1 to F10 as buttons in functionKeys too: some browsers keep a
  // function key for themselves (F6, F10).
  function wire(page, breakButton, functionKeys) {
    document.addEventListener('keydown', (e) => {
      const target = e.target;
      if (target && (target.tagName === 'INPUT' || target.tagName === 'BUTTON' ||
                     target.tagName === 'SELECT' || target.tagName === 'SUMMARY' ||
                     target.tagName === 'A')) return;
      if (e.isComposing) return;
      const key = machineKey(e);
      if (key === undefined) return;
      e.preventDefault();
      page.lastKeyTime = e.timeStamp;
      page.push(key);
    });
    breakButton.onclick = () => page.push(BREAK);
    for (let n = 1; n <= 10; ++n) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = `F${n}`;
      button.dataset.key = `F${n}`;
      button.onclick = () => page.push(EXTENDED_BASE + SCANS[`F${n}`][0]);
      functionKeys.append(button);
    }
  }

  return {
    nextKey, push, whenIdle, start, stop, wire,
    get waiting() { return waiting; },
    get running() { return running; },
    get readyAt() { return readyAt; },
  };
})();
