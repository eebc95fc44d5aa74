/*
 * Runs a program against a simulated PC in virtual time. Port accesses and service calls let
 * waiting interrupts run, take effect and then move time on. Moving time works through the events
 * on the way: the timer's output requests an interrupt, and a frame's end hands over the picture,
 * applies a waiting mode and asks the observer what to capture next. Instants such as now_ and
 * nextEvent_ count from epoch_, so a frame's end shifts them together. The inline shortcuts rely
 * on quietUntil_, so a change to the interrupt flag, the mask, the requests or the capture state
 * must be followed by refreshQuiet(). Program exit and an observer's stop travel as exceptions up
 * to run().
 */
#include "platform/virtual_pc.h"

#include <algorithm>

namespace vpc {
namespace {
constexpr uint16_t TOP_OF_MEMORY = 0xA000;  // 640 KiB in paragraphs
}  // namespace

void VirtualPc::systemTimerHandler() {
  VirtualPc& pc = current();
  ++pc.biosTicks_;
  pc.out(PIC_COMMAND_PORT, PIC_END_OF_INTERRUPT);
}

void VirtualPc::systemKeyboardHandler() {
  VirtualPc& pc = current();
  pc.in(KEYBOARD_DATA_PORT);  // consumed, as the BIOS puts it into its type-ahead buffer
  pc.out(PIC_COMMAND_PORT, PIC_END_OF_INTERRUPT);
}

void VirtualPc::unusedIrqHandler() { current().out(PIC_COMMAND_PORT, PIC_END_OF_INTERRUPT); }

VirtualPc::VirtualPc(MachineConfig config)
    : config_(std::move(config)), memory_(size_t(TOP_OF_MEMORY) * 16 + 0x10000, 0) {
  // Vectors 8 to 15 belong to IRQ 0 to 7, as dispatch() looks them up; the timer and the keyboard
  // then replace the first two.
  for (int v = 8; v < 16; ++v) vectors_[v] = unusedIrqHandler;
  vectors_[8] = systemTimerHandler;
  vectors_[9] = systemKeyboardHandler;
  // The program starts out owning everything from its segment up: 0xA000 - 0x0800 = 0x9800
  // paragraphs. Until dosResize() shrinks that, any allocation of one paragraph or more fails.
  programParagraphs_ = uint16_t(TOP_OF_MEMORY - programSegment_);
  freeSegment_ = TOP_OF_MEMORY;
  refreshNextEvent();
}

VirtualPc::~VirtualPc() {
  if (current_ == this) current_ = nullptr;
}

VirtualPc::Scope::Scope(VirtualPc& pc) : previous_(current_) { current_ = &pc; }
VirtualPc::Scope::~Scope() { current_ = previous_; }

int VirtualPc::run(void (*program)()) {
  Scope scope(*this);
  try {
    // Later frames are announced by frameBoundary(), but no boundary precedes frame 0. The test on
    // time keeps a later run on the same machine from announcing it again.
    if (observer_ != nullptr && now_ == 0 && vga_.frameNumber() == 0) {
      vga_.captureFrame(observer_->frameBegins(*this, 0));
      refreshQuiet();
    }
    program();
    return 0;
  } catch (const ProgramExit& e) {
    return e.returnCode;
  } catch (const RunStopped& s) {
    return s.exitCode;
  }
}

int VirtualPc::runPrompt() {
  return run([] {
    for (;;) pc::waitVerticalRetrace();
  });
}

void VirtualPc::keyboardEvent(uint8_t scanCode) {
  // One byte holds the scan code, so a second event before the program reads the port replaces the
  // first.
  keyboardData_ = scanCode;
  pic_.raise(1);
  refreshQuiet();
}

// --- time -------------------------------------------------------------------

void VirtualPc::advanceSlowly(uint64_t t) {
  // Events up to and including t are handled in order. A frame's end moves the origin, so t moves
  // with it: with a frame of 1000 units, t = 1020 becomes 20 once the boundary at 1000 is passed.
  for (;;) {
    const uint64_t event = nextEvent_;
    if (event > t) break;
    const bool frameEnds = vga_.frameLength() == event;
    // The beam has to finish the old frame before frameBoundary() hands out its picture and starts
    // the next.
    if (frameEnds) vga_.scanTo(epoch_ + event);
    now_ = event;
    if (pit_.nextFire() == now_) timerFires();
    if (frameEnds) t -= frameBoundary();
    // Also takes in the new capture state, which frameBoundary() sets after its own refresh.
    refreshNextEvent();
  }
  now_ = t;
  if (!inHandler_) vga_.scanTo(now());
}

void VirtualPc::advanceToInstant(Ticks t) {
  assert(t >= now());
  while (t - epoch_ >= vga_.frameLength()) advanceTo(vga_.frameLength());
  // Less than a frame is left here. The loop moved epoch_ at every crossing, so the distance is
  // taken afresh, and a t exactly on a boundary gives 0.
  advanceTo(uint64_t(t - epoch_));
}

uint64_t VirtualPc::frameBoundary() {
  if (observer_ != nullptr && vga_.capturing()) observer_->frameScanned(vga_.image());
  vga_.startNextFrame();
  // now_ stands at the old frame's end, so subtracting its length makes it 0; the timer's instants
  // must shift by the same amount to stay comparable.
  const uint64_t by = uint64_t(vga_.frameStart() - epoch_);
  epoch_ = vga_.frameStart();
  now_ -= by;
  pit_.rebase(by);
  if (pendingMode_ >= 0) {
    vga_.setMode(uint8_t(pendingMode_));
    pendingMode_ = -1;
    cursorRow_ = 0;
    cursorColumn_ = 0;
  }
  refreshNextEvent();  // the observer may raise an interrupt
  Capture c = Capture::none;
  if (observer_ != nullptr) c = observer_->frameBegins(*this, vga_.frameNumber());
  vga_.captureFrame(c);
  return by;
}

// --- interrupts ---------------------------------------------------------------

void VirtualPc::deliverInterrupts() {
  while (interruptWaiting()) {
    const std::optional<int> irq = pic_.pending();
    // interruptWaiting() looks only at requests and mask, while the controller may still offer
    // none; without this return the loop would spin.
    if (!irq) return;
    dispatch(*irq);
  }
}

void VirtualPc::dispatch(int irq) {
  pic_.accept(irq);
  ++delivered_[irq];
  const pc::InterruptHandler handler = vectors_[8 + irq];
  // Keeps handlers from nesting: interruptWaiting() stays false until this is cleared, even if the
  // handler calls sti().
  inHandler_ = true;
  interruptFlag_ = false;  // the processor clears IF on entry; IRET restores it
  refreshQuiet();
  if (handler != nullptr) handler();
  interruptFlag_ = true;
  inHandler_ = false;
  refreshQuiet();
}

void VirtualPc::callTimerHandler() {
  pic_.accept(0);
  ++delivered_[0];
  inHandler_ = true;
  interruptFlag_ = false;
  quietUntil_ = nextEvent_;  // what refreshQuiet() gives in a handler, with the shortcuts on
  if (const pc::InterruptHandler handler = vectors_[8]) handler();
  interruptFlag_ = true;
  inHandler_ = false;
  // What refreshQuiet() gives out of a handler with the interrupt flag set
  // and the shortcuts on.
  quietUntil_ = (pic_.requests() & ~pic_.mask()) == 0 && !vga_.capturing() ? nextEvent_ : 0;
}

void VirtualPc::enterService() {
  if (!inHandler_) serviceInterrupts();
  advanceTo(now_ + PORT_ACCESS_TIME);
}

void VirtualPc::cli() {
  interruptFlag_ = false;
  refreshQuiet();
}
void VirtualPc::sti() {
  // A waiting request is not taken here but at the next port access or service call, which the
  // refresh sends off the quiet path.
  interruptFlag_ = true;
  refreshQuiet();
}

// --- ports ----------------------------------------------------------------------

uint8_t VirtualPc::inThroughBus(uint16_t port) {
  if (interruptWaiting()) serviceInterrupts();
  uint8_t value = 0xFF;
  switch (port) {
    case PIC_MASK_PORT: value = pic_.mask(); break;
    case KEYBOARD_DATA_PORT: value = keyboardData_; break;
    default:
      if (isVgaPort(port)) value = vga_.readPort(port, now());
      break;
  }
  // The value was sampled at the start of the access; events falling within its duration show only
  // in later reads.
  advanceTo(now_ + PORT_ACCESS_TIME);
  return value;
}

void VirtualPc::outThroughBus(uint16_t port, uint8_t value) {
  if (interruptWaiting()) serviceInterrupts();
  switch (port) {
    case PIC_COMMAND_PORT:
      if (value == PIC_END_OF_INTERRUPT) pic_.endOfInterrupt();
      break;
    case PIC_MASK_PORT:
      pic_.setMask(value);
      // Unmasking can expose a request that was already waiting, and masking can hide one.
      refreshQuiet();
      break;
    case PIT_CHANNEL0_PORT:
      pit_.writeData(value, now_);
      refreshNextEvent();
      break;
    case PIT_CONTROL_PORT: pit_.writeControl(value); break;
    default:
      if (isVgaPort(port)) vga_.writePort(port, value, now());
      break;
  }
  advanceTo(now_ + PORT_ACCESS_TIME);
}

void VirtualPc::pollStatusBits(uint8_t mask, uint8_t want) {
  if (!inHandler_) serviceInterrupts();
  while ((in(INPUT_STATUS_1_PORT)&mask) != want) {
    if (!inHandler_) serviceInterrupts();
  }
}

void VirtualPc::pollRetrace(bool want) {
  if (!inHandler_) serviceInterrupts();
  while (inRetrace() != want) {
    // Every read until the next edge of the retrace bit, or the next event,
    // would see the same: skip them, so the read that sees the edge samples
    // it exactly where it happens.
    const uint64_t edge = now_ < vga_.retraceLength() ? vga_.retraceLength() : vga_.frameLength();
    // The next event is the timer's alone when it comes before the edge,
    // which is never after the frame's end.
    const uint64_t fire = pit_.nextFire();
    // Strictly before the edge: a timer due exactly at the frame's end must go through
    // advanceTo(), which also runs the frame boundary.
    if (config_.shortcuts && fire < edge) {
      // As advanceTo would process it; its interrupt, when it is the one to
      // take, goes straight to its handler.
      now_ = fire;
      pit_.fired();
      nextEvent_ = std::min(pit_.nextFire(), vga_.frameLength());
      if (inHandler_) {
        pic_.raise(0);
        refreshQuiet();
        continue;
      }
      if (vga_.capturing()) vga_.scanTo(now());
      if (interruptFlag_ && pic_.takesTimerRequest()) {
        callTimerHandler();                         // its acceptance takes back the request it would raise
        if (quietUntil_ == 0) serviceInterrupts();  // else nothing waits
        continue;
      }
      pic_.raise(0);
      refreshQuiet();
    } else {
      advanceTo(std::max(now_, std::min(edge, nextEvent())));
    }
    if (!inHandler_) serviceInterrupts();
  }
}

// --- BIOS ---------------------------------------------------------------------------

void VirtualPc::biosSetMode(uint8_t mode) {
  enterService();
  pendingMode_ = mode;
  // frameBoundary() applies the mode and resets pendingMode_ to -1, so the call lasts until the
  // current frame ends, with interrupts served meanwhile.
  while (pendingMode_ >= 0) {
    advanceTo(nextEvent());
    if (!inHandler_) serviceInterrupts();
  }
}

uint8_t VirtualPc::biosDisplayCombination() {
  enterService();
  return config_.displayCode;
}

void VirtualPc::biosTeletype(uint8_t ch) {
  if (vga_.mode() != 0x03) return;  // the intro prints only in text mode
  const std::span<uint8_t, 0x8000> text = vga_.changeText(now());
  switch (ch) {
    case 0x07: break;
    case 0x08:
      if (cursorColumn_ > 0) --cursorColumn_;
      break;
    case 0x0A: ++cursorRow_; break;
    case 0x0D: cursorColumn_ = 0; break;
    default:
      // Only the character byte is written; the cell keeps its attribute. Row 24, column 79 is
      // byte 2 * 1999 = 3998.
      text[2 * (cursorRow_ * 80 + cursorColumn_)] = ch;
      if (++cursorColumn_ == 80) {
        cursorColumn_ = 0;
        ++cursorRow_;
      }
      break;
  }
  // A line feed or a wrap past column 79 can reach row 25. Rows 1 to 24 then move up by 160 bytes
  // each and the last row becomes spaces with attribute 0x07.
  if (cursorRow_ == 25) {
    std::copy(text.begin() + 160, text.begin() + 160 * 25, text.begin());
    for (int i = 0; i < 80; ++i) {
      text[160 * 24 + 2 * i] = 0x20;
      text[160 * 24 + 2 * i + 1] = 0x07;
    }
    cursorRow_ = 24;
  }
  // Row 24, column 0 is cell 1920 = 0x780, sent as 0x07 and 0x80. These port writes also cost time
  // and may let interrupts in.
  const uint16_t position = uint16_t(cursorRow_ * 80 + cursorColumn_);
  out(CRTC_INDEX_PORT, CRTC_CURSOR_HIGH);
  out(CRTC_DATA_PORT, uint8_t(position >> 8));
  out(CRTC_INDEX_PORT, CRTC_CURSOR_LOW);
  out(CRTC_DATA_PORT, uint8_t(position & 0xFF));
}

// --- DOS ------------------------------------------------------------------------------

bool VirtualPc::dosResize(uint16_t paragraphs) {
  enterService();
  if (freeSegment_ != TOP_OF_MEMORY && freeSegment_ < programSegment_ + paragraphs + 1u) return false;
  if (uint32_t(programSegment_) + paragraphs > TOP_OF_MEMORY) return false;
  programParagraphs_ = paragraphs;
  if (freeSegment_ == TOP_OF_MEMORY || freeSegment_ == programSegment_ + programParagraphs_ + 1u)
    freeSegment_ = uint16_t(programSegment_ + paragraphs + 1u);  // past the free block's header
  return true;
}

std::span<uint8_t> VirtualPc::dosAllocate(uint16_t paragraphs) {
  enterService();
  // Counted in 32 bits, so a large request cannot wrap past the limit. An empty span means it does
  // not fit.
  if (uint32_t(freeSegment_) + paragraphs > TOP_OF_MEMORY) return {};
  const uint16_t segment = freeSegment_;
  freeSegment_ = uint16_t(segment + paragraphs + 1u);
  // The window is 64 KiB whatever was asked for, so it can reach into later blocks and the caller
  // must keep to its own paragraphs.
  return {memory_.data() + size_t(segment) * 16, 0x10000};
}

void VirtualPc::dosPrint(std::span<const uint8_t> text) {
  enterService();
  // Without a '$' the search ends at the span's end and the whole text is printed.
  const auto end = std::find(text.begin(), text.end(), uint8_t('$'));
  const std::span<const uint8_t> body(text.begin(), end);
  if (config_.redirectedStdout) {
    config_.redirectedStdout(body);
    return;
  }
  for (uint8_t ch : body) biosTeletype(ch);
}

void VirtualPc::dosExit(uint8_t code) {
  enterService();
  // Unwinds the program's stack to run(), which returns the code.
  throw ProgramExit{code};
}

pc::InterruptHandler VirtualPc::dosGetVector(uint8_t n) {
  enterService();
  return vectors_[n];
}

void VirtualPc::dosSetVector(uint8_t n, pc::InterruptHandler handler) {
  enterService();
  vectors_[n] = handler;
}

}  // namespace vpc
