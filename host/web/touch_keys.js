// The keys a touch screen lacks, under the screen (#touch-keys): buttons for the keys the program
// takes that a phone's keyboard has not, and a text field that brings the phone's keyboard up and
// types what is typed into it as keys. page.js calls Module.fenroTouchKeys.wire with the page.

Module.fenroTouchKeys = (function () {
  'use strict';

  const { CHARACTER_BASE, EXTENDED_BASE, BREAK } = FENRO_CONSTANTS.KEY_EVENTS;
  const S = FENRO_CONSTANTS.SCANS;
  const ENTER = 13;
  const BACKSPACE = 8;
  const BUTTONS = [
    ['Esc', 27], ['Tab', 9], ['Enter', ENTER], ['Space', CHARACTER_BASE + 0x20],
    ['Backspace', BACKSPACE], ['←', EXTENDED_BASE + S.LEFT], ['↑', EXTENDED_BASE + S.UP],
    ['→', EXTENDED_BASE + S.RIGHT], ['↓', EXTENDED_BASE + S.DOWN], ['F1', EXTENDED_BASE + S.F1],
    ['Ctrl-Break', BREAK],
  ];

  function wire(page, box) {
    for (const button of BUTTONS) makeButton(button[0], button[1]);
    function makeButton(name, key) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = name;
      button.dataset.touchKey = name;
      // The focus stays where it was, in the text field with the phone's keyboard up, or on
      // the screen.
      button.addEventListener('mousedown', (e) => e.preventDefault());
      button.onclick = (e) => {
        e.stopPropagation();
        page.push(key);
      };
      box.append(button);
    }
    const field = document.createElement('input');
    field.type = 'text';
    field.id = 'touch-typing';
    field.autocomplete = 'off';
    field.autocapitalize = 'off';
    field.spellcheck = false;
    field.setAttribute('autocorrect', 'off');
    field.enterKeyHint = 'enter';
    field.placeholder = 'Type here';
    field.setAttribute('aria-label', 'Keys to type');
    box.append(field);

    const typeText = (text) => {
      for (const ch of text) page.push(ch === '\n' ? ENTER : CHARACTER_BASE + ch.codePointAt(0));
    };
    // The field stays empty: whatever reaches it is typed and taken out again. A word the phone's
    // keyboard composes is typed once it is done.
    const takeValue = () => {
      typeText(field.value);
      field.value = '';
    };
    field.addEventListener('keydown', (e) => {
      if (e.isComposing) return;
      if (e.key === 'Enter' || e.key === 'Backspace') {
        e.preventDefault();
        page.push(e.key === 'Enter' ? ENTER : BACKSPACE);
      }
    });
    // Phones' keyboards often send their keys without a key name: their edits, then.
    field.addEventListener('beforeinput', (e) => {
      if (e.isComposing) return;
      if (e.inputType === 'deleteContentBackward') {
        e.preventDefault();
        page.push(BACKSPACE);
      } else if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
        e.preventDefault();
        page.push(ENTER);
      }
    });
    field.addEventListener('input', (e) => {
      if (!e.isComposing) takeValue();
    });
    field.addEventListener('compositionend', takeValue);
  }

  return { wire };
})();
