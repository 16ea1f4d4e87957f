// The page's own words beside the screen: the status line (#status), which tells what the page
// is doing, and the notes of the last opening, copy or download (#convert-notes), which tell
// what became of each file.

Module.fenroStatus = (function () {
  'use strict';

  const tell = (text) => { document.querySelector('#status').textContent = text; };
  const note = (text) => { document.querySelector('#convert-notes').textContent = text; };

  return { tell, note };
})();
