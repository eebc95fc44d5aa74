// The virtual PC behind platform/pc.h: its devices and one scheduler in
// virtual time. Only the hosts and the tests see this header.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/clock.h"
#include "platform/frame_image.h"
#include "platform/pc.h"
#include "platform/pic.h"
#include "platform/pit.h"
#include "platform/vga.h"

namespace vpc {

// The keyboard controller's data port: the last scan code.
inline constexpr uint16_t KEYBOARD_DATA_PORT = 0x60;

struct MachineConfig {
  uint8_t displayCode = 8;  // BIOS display combination: 8 is VGA with colour monitor
  // Where DOS standard output goes when it is redirected; unset: the console.
  std::function<void(std::span<const uint8_t>)> redirectedStdout;
  // False: every operation takes the general way through the bus and the
  // scheduler, with none of the shortcuts that give the same result; the
  // tests compare the two.
  bool shortcuts = true;
};

// The host's view of the display, called on the program's thread.
class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  // Display frame n begins (a vertical retrace starts) at pc.now(), and
  // ends at pc.frameEnds(). The observer may feed the keyboard here and stop
  // the run by throwing RunStopped.
  virtual Capture frameBegins(class VirtualPc& pc, uint64_t n) = 0;
  // The frame that was captured has been scanned completely.
  virtual void frameScanned(const FrameImage& image) = 0;
};

// Thrown by an observer to end a run with an exit code.
struct RunStopped {
  int exitCode;
};

class VirtualPc {
 public:
  explicit VirtualPc(MachineConfig config = {});
  VirtualPc(const VirtualPc&) = delete;
  VirtualPc& operator=(const VirtualPc&) = delete;
  ~VirtualPc();

  // Runs the program until it ends (its return code) or is stopped.
  int run(void (*program)());
  // What DOS does once the program has ended: its prompt waits, frame after
  // frame, with the program's last screen and its cursor, until the run is
  // stopped; the stop's exit code.
  int runPrompt();
  void setObserver(FrameObserver* observer) { observer_ = observer; }

  // The keyboard controller produces a scan code now.
  void keyboardEvent(uint8_t scanCode);

  // Makes this machine the one that pc:: talks to, for the scope's life.
  class Scope {
   public:
    explicit Scope(VirtualPc& pc);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    VirtualPc* previous_;
  };
  // Inline: every pc:: operation starts here.
  static VirtualPc& current() {
    assert(current_ != nullptr && "no virtual PC is bound");
    return *current_;
  }

  // --- inspection, for hosts and tests --------------------------------------
  Ticks now() const { return epoch_ + now_; }
  // When the display frame now running ends and the next one begins.
  Ticks frameEnds() const { return vga_.frameEnd(); }
  const Vga& vga() const { return vga_; }
  const Pit& pit() const { return pit_; }
  // When the timer's output next rises.
  Ticks nextTimerFire() const { return epoch_ + pit_.nextFire(); }
  bool interruptsEnabled() const { return interruptFlag_; }
  uint32_t biosTickCount() const { return biosTicks_; }
  uint64_t interruptsDelivered(int irq) const { return delivered_[irq & 7]; }
  uint8_t keyboardData() const { return keyboardData_; }
  std::span<uint8_t> conventionalMemory() { return memory_; }
  pc::InterruptHandler vector(uint8_t n) const { return vectors_[n]; }

 private:
  friend class Bus;
  // The tests' way to plant a device's state directly (tests/machine_access.h);
  // no host has one.
  friend struct TestAccess;

  // --- the operations behind pc::, reached through Bus (bus.h) -------------
  // Inline for the two ports of every timer tick, the input status register
  // (read on both sides of it) and the end-of-interrupt: when nothing is due
  // before the access ends and nobody needs the beam, an access is its
  // effect and a step of time.
  // The frame loop's keyboard read and the timer's programming, once a
  // frame, go the same way; at an inlined call the port is known, and the
  // tests of the others fall away.
  uint8_t in(uint16_t port) {
    const uint64_t after = now_ + PORT_ACCESS_TIME;
    if ((port == INPUT_STATUS_1_PORT || port == KEYBOARD_DATA_PORT) && accessIsQuiet(after)) {
      const uint8_t value = port == KEYBOARD_DATA_PORT ? keyboardData_ : vga_.readPort(port, now());
      now_ = after;
      return value;
    }
    return inThroughBus(port);
  }
  void out(uint16_t port, uint8_t value) {
    const uint64_t after = now_ + PORT_ACCESS_TIME;
    if (accessIsQuiet(after)) {
      switch (port) {
        case PIC_COMMAND_PORT:
          if (value == PIC_END_OF_INTERRUPT) pic_.endOfInterrupt();
          now_ = after;
          return;
        case PIT_CONTROL_PORT:
          pit_.writeControl(value);
          now_ = after;
          return;
        case PIT_CHANNEL0_PORT:
          // A new period may end before the access does.
          pit_.writeData(value, now_);
          refreshNextEvent();
          advanceTo(after);
          return;
        default: break;
      }
    }
    outThroughBus(port, value);
  }
  // Port 0x3DA's vertical retrace bit, read as in() reads the port.
  bool inRetrace() {
    const uint64_t after = now_ + PORT_ACCESS_TIME;
    if (accessIsQuiet(after)) {
      const bool retrace = vga_.readRetrace(now_);
      now_ = after;
      return retrace;
    }
    return (inThroughBus(INPUT_STATUS_1_PORT) & STATUS_VERTICAL_RETRACE) != 0;
  }
  // Polls port 0x3DA until (status & mask) == want, as a loop of reads.
  void pollStatus(uint8_t mask, uint8_t want) {
    if (mask == STATUS_VERTICAL_RETRACE) return pollRetrace(want != 0);
    pollStatusBits(mask, want);
  }
  void pollStatusBits(uint8_t mask, uint8_t want);
  void biosSetMode(uint8_t mode);
  uint8_t biosDisplayCombination();
  void biosTeletype(uint8_t ch);
  bool dosResize(uint16_t paragraphs);
  std::span<uint8_t> dosAllocate(uint16_t paragraphs);
  void dosPrint(std::span<const uint8_t> text);
  [[noreturn]] void dosExit(uint8_t code);
  pc::InterruptHandler dosGetVector(uint8_t n);
  void dosSetVector(uint8_t n, pc::InterruptHandler handler);
  void cli();
  void sti();

  // A service call: due interrupts first, then the cost of the call.
  void enterService();
  // Runs pending interrupts that the processor accepts now.
  void serviceInterrupts() {
    if (interruptWaiting()) deliverInterrupts();
  }
  void deliverInterrupts();
  // True when the next `accesses` port accesses meet no event, no pending
  // interrupt and no watched beam: nothing can happen between them, so they
  // may be made as one step, followed by passPortTime(accesses).
  bool quietFor(size_t accesses) const {
    return accesses <= MAX_QUIET_ACCESSES && now_ + accesses * PORT_ACCESS_TIME < quietUntil_ && !vga_.capturing();
  }
  void passPortTime(size_t accesses) { now_ += accesses * PORT_ACCESS_TIME; }
  // More accesses than this are never one step: their time would not fit
  // beside an instant of the frame.
  static constexpr size_t MAX_QUIET_ACCESSES = size_t(1) << 20;
  // Moves virtual time forward to the instant t, frame by frame.
  void advanceToInstant(Ticks t);
  // Moves virtual time forward, processing every event on the way.
  //
  // The beam is scanned lazily: only before something it shows changes (a
  // colour, a register, text memory), and whenever control goes back to the
  // program, which may write video memory. A handler's port accesses
  // therefore cost no scanning.
  void advanceTo(uint64_t t) {
    if (t < nextEvent_ && (inHandler_ || !vga_.capturing())) {
      now_ = t;  // nothing happens on the way and nobody needs the beam now
      return;
    }
    advanceSlowly(t);
  }

  static inline VirtualPc* current_ = nullptr;

  // The system's own interrupt handlers, as the BIOS installs them.
  static void systemTimerHandler();
  static void systemKeyboardHandler();
  static void unusedIrqHandler();

  // No interrupt is taken at the access, and time moves on to `after` as
  // advanceTo would with nothing to process on the way.
  bool accessIsQuiet(uint64_t after) const { return after < quietUntil_; }
  uint8_t inThroughBus(uint16_t port);
  void outThroughBus(uint16_t port, uint8_t value);
  void advanceSlowly(uint64_t t);
  void pollRetrace(bool want);
  // The timer's output rises at now_: IRQ 0 is requested.
  void timerFires() {
    pic_.raise(0);
    pit_.fired();
  }
  // Returns how far the instants' start moved: the frame's length.
  uint64_t frameBoundary();
  void dispatch(int irq);
  // dispatch(0) as the retrace poll makes it, the shortcuts being on.
  void callTimerHandler();
  uint64_t nextEvent() const { return nextEvent_; }
  void refreshNextEvent() {
    nextEvent_ = std::min(pit_.nextFire(), vga_.frameLength());
    refreshQuiet();
  }
  // Called whenever anything that quietUntil_ depends on changes.
  void refreshQuiet() {
    const bool quiet = config_.shortcuts && !interruptWaiting() && (inHandler_ || !vga_.capturing());
    quietUntil_ = quiet ? nextEvent_ : 0;
  }
  bool interruptWaiting() const { return interruptFlag_ && !inHandler_ && (pic_.requests() & ~pic_.mask()) != 0; }

  MachineConfig config_;
  // The start of the display frame now running. The instants below (and
  // the timer's) are units from it, which fit in 64 bits: a frame lasts
  // about 14 ms, the timer's period at most 55 ms, and 2^64 units are
  // more than two seconds.
  Ticks epoch_ = 0;
  uint64_t now_ = 0;
  uint64_t nextEvent_ = 0;
  // Port accesses that end before this instant meet no event and no waiting
  // interrupt, and no beam is watched (the program's accesses while a frame
  // is kept need it): each is its effect and a step of time. 0 while that
  // does not hold.
  uint64_t quietUntil_ = 0;
  Vga vga_;
  Pit pit_;
  Pic pic_;
  FrameObserver* observer_ = nullptr;

  bool interruptFlag_ = true;
  bool inHandler_ = false;
  std::array<pc::InterruptHandler, 256> vectors_{};
  std::array<uint64_t, 8> delivered_{};
  uint32_t biosTicks_ = 0;
  uint8_t keyboardData_ = 0;
  int pendingMode_ = -1;

  // Conventional memory: 640 KiB, plus a segment's worth so that any 64 KiB
  // window of a block stays inside the array.
  std::vector<uint8_t> memory_;
  uint16_t programSegment_ = 0x0800;
  uint16_t programParagraphs_ = 0;
  uint16_t freeSegment_ = 0;  // first paragraph after the last block's end

  // Teletype cursor of the text screen.
  uint8_t cursorRow_ = 0;
  uint8_t cursorColumn_ = 0;
};

// Thrown by exitProgram and caught by VirtualPc::run.
struct ProgramExit {
  int returnCode;
};

}  // namespace vpc
