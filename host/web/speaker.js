// The machine's speaker, as a square wave through Web Audio at the frequency the program set (0:
// silent). A browser lets a page sound only after a gesture, so the audio starts at the first key,
// click or touch. page.js calls Module.fenroSpeaker.wire once the page is there.

Module.fenroSpeaker = (function () {
  'use strict';

  const VOLUME = 0.05;

  const tones = [];  // every change of the speaker, for tests
  let audio = null;
  let oscillator = null;

  function start() {
    if (!audio && window.AudioContext) audio = new AudioContext();
    if (audio && audio.state === 'suspended') audio.resume();
  }

  // The program's change of the speaker (web_front_end.cpp).
  function tone(frequency) {
    tones.push(frequency);
    if (oscillator) {
      oscillator.stop();
      oscillator = null;
    }
    if (frequency <= 0 || !audio) return;
    oscillator = audio.createOscillator();
    oscillator.type = 'square';
    oscillator.frequency.value = frequency;
    const gain = audio.createGain();
    gain.gain.value = VOLUME;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start();
  }

  function wire() {
    document.addEventListener('keydown', start);
    document.addEventListener('mousedown', start);
    document.addEventListener('touchstart', start, { passive: true });
  }

  return { tone, tones, wire };
})();
