// pc:: operations, realised on the virtual PC that is bound now.
#include "platform/pc.h"

#include "platform/bus.h"

namespace pc {
namespace {
vpc::Bus machine() { return vpc::Bus::current(); }
}  // namespace

void setVideoMode(uint8_t mode) { machine().biosSetMode(mode); }
uint8_t queryDisplayCombination() { return machine().biosDisplayCombination(); }

bool inVerticalRetrace() { return machine().inRetrace(); }

void waitVerticalRetrace() {
  vpc::Bus m = machine();
  m.pollStatus(vpc::STATUS_VERTICAL_RETRACE, 0);
  m.pollStatus(vpc::STATUS_VERTICAL_RETRACE, vpc::STATUS_VERTICAL_RETRACE);
}

namespace {
// Out of line, so that the common case below keeps to few registers.
[[gnu::noinline]] void writeDacThroughPorts(vpc::Bus m, uint8_t startIndex, std::span<const uint8_t> values) {
  m.out(vpc::DAC_WRITE_INDEX_PORT, startIndex);
  for (uint8_t v : values) m.out(vpc::DAC_DATA_PORT, v);
}
}  // namespace

void writeDac(uint8_t startIndex, std::span<const uint8_t> values) {
  vpc::Bus m = machine();
  if (values.size() == 3) {  // one entry, as the raster ticks write: the common case, with fewer steps
    if (!m.quietFor(4)) return writeDacThroughPorts(m, startIndex, values);
    m.passPortTime(4);
    m.vga().writeDacBlock(startIndex, values);
    return;
  }
  const size_t accesses = 1 + values.size();
  if (!m.quietFor(accesses)) return writeDacThroughPorts(m, startIndex, values);
  // The raster ticks' common case: nothing can happen between the writes,
  // so they are made as one, without the way through out() for each.
  m.passPortTime(accesses);
  m.vga().writeDacBlock(startIndex, values);
}

void setOverscanColour(uint8_t index) {
  vpc::Bus m = machine();
  const bool wasEnabled = m.interruptsEnabled();
  m.cli();
  m.in(vpc::INPUT_STATUS_1_PORT);  // the attribute port expects an index
  m.out(vpc::ATTRIBUTE_PORT, vpc::ATTR_PALETTE_ADDRESS_SOURCE | vpc::ATTR_OVERSCAN);
  m.out(vpc::ATTRIBUTE_PORT, index);
  if (wasEnabled) m.sti();
}

uint8_t readMaxScanLine() {
  vpc::Bus m = machine();
  m.out(vpc::CRTC_INDEX_PORT, vpc::CRTC_MAX_SCAN_LINE);
  return m.in(vpc::CRTC_DATA_PORT);
}

void writeMaxScanLine(uint8_t value) {
  vpc::Bus m = machine();
  m.out(vpc::CRTC_INDEX_PORT, vpc::CRTC_MAX_SCAN_LINE);
  m.out(vpc::CRTC_DATA_PORT, value);
}

SegmentWindow screen() { return SegmentWindow(machine().vga().graphicsMemory); }

bool resizeProgramMemory(uint16_t paragraphs) { return machine().dosResize(paragraphs); }
std::span<uint8_t> allocateMemory(uint16_t paragraphs) { return machine().dosAllocate(paragraphs); }
void printDollarString(std::span<const uint8_t> text) { machine().dosPrint(text); }
void exitProgram(uint8_t returnCode) { machine().dosExit(returnCode); }
InterruptHandler getInterruptVector(uint8_t vector) { return machine().dosGetVector(vector); }
void setInterruptVector(uint8_t vector, InterruptHandler handler) { machine().dosSetVector(vector, handler); }

void programTimer(uint16_t divisor) {
  vpc::Bus m = machine();
  m.out(vpc::PIT_CONTROL_PORT, 0x36);
  m.out(vpc::PIT_CHANNEL0_PORT, uint8_t(divisor & 0xFF));
  m.out(vpc::PIT_CHANNEL0_PORT, uint8_t(divisor >> 8));
}

void acknowledgeInterrupt() { machine().out(vpc::PIC_COMMAND_PORT, vpc::PIC_END_OF_INTERRUPT); }

void maskKeyboardIrq() {
  vpc::Bus m = machine();
  m.out(vpc::PIC_MASK_PORT, uint8_t(m.in(vpc::PIC_MASK_PORT) | 0x02));
}

void unmaskKeyboardIrq() {
  vpc::Bus m = machine();
  m.out(vpc::PIC_MASK_PORT, uint8_t(m.in(vpc::PIC_MASK_PORT) & ~0x02));
}

uint8_t readKeyboardPort() { return machine().in(vpc::KEYBOARD_DATA_PORT); }
void disableInterrupts() { machine().cli(); }
void enableInterrupts() { machine().sti(); }

}  // namespace pc
