// The page's counterparts of --codepage and --size: the code page the editor's screen shows and
// its keys type in, which opening and downloading take too, and the cell of each download. The
// code page is kept across reloads and may be set by the address (?codepage=CP866).

Module.fenroChoices = (function () {
  'use strict';

  const STORED = 'fenro-codepage';
  const DEFAULT = 'CP437';

  // The pages the select offers: every one the conversions carry, whose every character the
  // screen's font has, by the names --codepage takes; CP437 first, none last.
  const offered = FENRO_CODE_PAGES;

  function stored() {
    try {
      return localStorage.getItem(STORED);
    } catch (error) {
      return null;  // storage blocked: the choice lasts as long as the page
    }
  }

  // The offered name a spelling stands for (cp866 is CP866), or null.
  function offeredName(name) {
    if (!name) return null;
    const upper = name.toUpperCase();
    return offered.find((each) => each.toUpperCase() === upper) || null;
  }

  const fromAddress = new URLSearchParams(location.search).get('codepage');
  let codePage = offeredName(fromAddress) || offeredName(stored()) || DEFAULT;

  // The select and the size input, wired to the choices; onCodePage is told of a new page.
  function wire(select, size, onCodePage) {
    for (const name of offered) {
      const option = document.createElement('option');
      option.value = name;
      option.textContent = name;
      select.append(option);
    }
    select.value = codePage;
    select.onchange = () => {
      codePage = select.value;
      try {
        localStorage.setItem(STORED, codePage);
      } catch (error) {
        // kept for this page only
      }
      onCodePage(codePage);
    };
    choices.sizeInput = size;
  }

  // The cell asked for, given to the conversion as --size takes it (whose message tells a
  // malformed one), or '' for the source's own.
  function size() {
    const input = choices.sizeInput;
    return input ? input.value.trim() : '';
  }

  const choices = {
    offered,
    codePage: () => codePage,
    // The command line's options of an opening (the code page) and of a download (the size too).
    openOptions: () => ['--codepage', codePage],
    downloadOptions: () => (size() ? ['--codepage', codePage, '--size', size()]
      : ['--codepage', codePage]),
    wire,
    sizeInput: null,
  };
  return choices;
})();
