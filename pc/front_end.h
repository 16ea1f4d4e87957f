// What a front-end gives the machine: the moments at which the program waits. The display is
// presented only then (a key read, a Wait, the end of the run), so a front-end sends only what
// changed since its last present.
#pragma once

namespace pc {

class Machine;

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // The program waits for a key and the queue is empty: present the display, then queue at least
  // one read (Machine::PushKey and friends) or end the run by throwing ProgramExit.
  virtual void WaitForKey(Machine& machine) = 0;
  // The program waits ms milliseconds (a tone, a settle time): present, then let the time pass.
  // A headless front-end only advances the machine's clock, which the machine does itself.
  virtual void Sleep(Machine& machine, int ms) = 0;
  // The speaker started sounding after silence (frequency in Hz) or fell silent (0). A change of
  // pitch while it sounds is not reported, so one alert is one notice.
  virtual void ToneChanged(Machine& machine, int frequency) {
    (void)machine;
    (void)frequency;
  }
  // The run is ending (normally or by ProgramExit): a last present.
  virtual void Finish(Machine& machine) { (void)machine; }
};

}  // namespace pc
