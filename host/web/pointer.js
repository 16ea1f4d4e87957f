// The pointer on the page's canvas: mouse, pen and touch alike, as Pointer Events, and the wheel.
// Each becomes a pointer event in the cells of the text screen, which the program's key wait
// turns into the keys the program takes (host/pointer), as the terminal's mouse reports are.
// page.js calls Module.fenroPointer.wire once its canvas is there.

Module.fenroPointer = (function () {
  'use strict';

  const { POINTER_BASE, POINTER_CELL_OFFSET } = FENRO_CONSTANTS.KEY_EVENTS;
  const ACTIONS = FENRO_CONSTANTS.POINTER_ACTIONS;
  // The text screen's cells on the canvas.
  const { CELL_WIDTH, CELL_HEIGHT } = FENRO_CONSTANTS.TEXT_SCREEN;
  const TEXT = FENRO_CONSTANTS.FORM_NAMES[FENRO_CONSTANTS.FORMS.TEXT];
  // The wheel's pixels: the least of a mouse's notch, a touchpad's travel to one row, and the
  // lines and pages of the other delta modes.
  const WHEEL_NOTCH = 40;
  const WHEEL_TRAVEL = 100;
  const WHEEL_LINE = 16;
  const WHEEL_PAGE = 400;

  function event(action, cell) {
    const clamp = (n) => Math.max(-POINTER_CELL_OFFSET, Math.min(POINTER_CELL_OFFSET - 1, n));
    return POINTER_BASE + action * 0x10000 + (clamp(cell.row) + POINTER_CELL_OFFSET) * 0x100 +
      clamp(cell.column) + POINTER_CELL_OFFSET;
  }

  function wire(page, canvas) {
    // The cell under a point of the window, from the canvas's pixels as CSS scales them.
    const cellAt = (e) => {
      const box = canvas.getBoundingClientRect();
      const x = ((e.clientX - box.left) * canvas.width) / box.width;
      const y = ((e.clientY - box.top) * canvas.height) / box.height;
      return { column: Math.floor(x / CELL_WIDTH), row: Math.floor(y / CELL_HEIGHT) };
    };
    const textShown = () => canvas.dataset.form === TEXT;

    let held = null;  // the pointer whose press is being typed, and its last cell
    canvas.addEventListener('pointerdown', (e) => {
      if (held || !e.isPrimary || e.button !== 0 || !textShown()) return;
      held = { id: e.pointerId, cell: cellAt(e) };
      canvas.setPointerCapture(e.pointerId);
      page.pointerDownTime = e.timeStamp;
      page.push(event(ACTIONS.PRESS, held.cell));
    });
    canvas.addEventListener('pointermove', (e) => {
      if (!held || e.pointerId !== held.id) return;
      // Only a new cell matters: the mapping types every dot between two cells itself.
      const cell = cellAt(e);
      if (cell.column === held.cell.column && cell.row === held.cell.row) return;
      held.cell = cell;
      page.push(event(ACTIONS.MOVE, cell));
    });
    const release = (e) => {
      if (!held || e.pointerId !== held.id) return;
      const cell = e.type === 'pointercancel' ? held.cell : cellAt(e);
      held = null;
      page.push(event(ACTIONS.RELEASE, cell));
    };
    canvas.addEventListener('pointerup', release);
    canvas.addEventListener('pointercancel', release);
    canvas.addEventListener('lostpointercapture', release);

    // A row a notch: a mouse's notch comes as one event of 40 pixels or more in every engine. A
    // touchpad's many small events add up, a row for each notch's worth of travel.
    let travel = 0;
    canvas.addEventListener('wheel', (e) => {
      if (!textShown()) return;
      e.preventDefault();
      const scale = e.deltaMode === 1 ? WHEEL_LINE : e.deltaMode === 2 ? WHEEL_PAGE : 1;
      const delta = e.deltaY * scale;
      if (Math.sign(delta) !== Math.sign(travel)) travel = 0;
      travel = Math.abs(delta) >= WHEEL_NOTCH ? Math.sign(delta) * WHEEL_TRAVEL : travel + delta;
      for (; Math.abs(travel) >= WHEEL_TRAVEL; travel -= Math.sign(travel) * WHEEL_TRAVEL) {
        page.push(event(travel < 0 ? ACTIONS.WHEEL_UP : ACTIONS.WHEEL_DOWN, cellAt(e)));
      }
    }, { passive: false });
  }

  return { wire };
})();
