// pc:: operations, realised on the virtual PC that is bound now.
#include "platform/pc.h"

#include "platform/virtual_pc.h"

namespace pc {
namespace {
vpc::VirtualPc& machine() { return vpc::VirtualPc::current(); }
}  // namespace

void setVideoMode(uint8_t mode) { machine().biosSetMode(mode); }
uint8_t queryDisplayCombination() { return machine().biosDisplayCombination(); }

bool inVerticalRetrace() { return (machine().in(0x3DA) & vpc::STATUS_VERTICAL_RETRACE) != 0; }

void waitVerticalRetrace() {
  vpc::VirtualPc& m = machine();
  m.pollStatus(vpc::STATUS_VERTICAL_RETRACE, 0);
  m.pollStatus(vpc::STATUS_VERTICAL_RETRACE, vpc::STATUS_VERTICAL_RETRACE);
}

void writeDac(uint8_t startIndex, std::span<const uint8_t> values) {
  vpc::VirtualPc& m = machine();
  const uint32_t accesses = uint32_t(1 + values.size());
  if (m.quietFor(accesses)) {
    // The raster ticks' common case: nothing can happen between the writes,
    // so they are made as one, without the way through out() for each.
    m.vga().writeDacBlock(startIndex, values);
    m.passPortTime(accesses);
    return;
  }
  m.out(0x3C8, startIndex);
  for (uint8_t v : values) m.out(0x3C9, v);
}

void setOverscanColour(uint8_t index) {
  vpc::VirtualPc& m = machine();
  const bool wasEnabled = m.interruptsEnabled();
  m.cli();
  m.in(0x3DA);
  m.out(0x3C0, 0x31);
  m.out(0x3C0, index);
  if (wasEnabled) m.sti();
}

uint8_t readMaxScanLine() {
  vpc::VirtualPc& m = machine();
  m.out(0x3D4, 0x09);
  return m.in(0x3D5);
}

void writeMaxScanLine(uint8_t value) {
  vpc::VirtualPc& m = machine();
  m.out(0x3D4, 0x09);
  m.out(0x3D5, value);
}

SegmentWindow screen() { return SegmentWindow(machine().vga().graphicsMemory); }

bool resizeProgramMemory(uint16_t paragraphs) { return machine().dosResize(paragraphs); }
std::span<uint8_t> allocateMemory(uint16_t paragraphs) { return machine().dosAllocate(paragraphs); }
void printDollarString(std::span<const uint8_t> text) { machine().dosPrint(text); }
void exitProgram(uint8_t returnCode) { machine().dosExit(returnCode); }
InterruptHandler getInterruptVector(uint8_t vector) { return machine().dosGetVector(vector); }
void setInterruptVector(uint8_t vector, InterruptHandler handler) { machine().dosSetVector(vector, handler); }

void programTimer(uint16_t divisor) {
  vpc::VirtualPc& m = machine();
  m.out(0x43, 0x36);
  m.out(0x40, uint8_t(divisor & 0xFF));
  m.out(0x40, uint8_t(divisor >> 8));
}

void acknowledgeInterrupt() { machine().out(0x20, 0x20); }

void maskKeyboardIrq() {
  vpc::VirtualPc& m = machine();
  m.out(0x21, uint8_t(m.in(0x21) | 0x02));
}

void unmaskKeyboardIrq() {
  vpc::VirtualPc& m = machine();
  m.out(0x21, uint8_t(m.in(0x21) & ~0x02));
}

uint8_t readKeyboardPort() { return machine().in(0x60); }
void disableInterrupts() { machine().cli(); }
void enableInterrupts() { machine().sti(); }
uint8_t inPort(uint16_t port) { return machine().in(port); }
void outPort(uint16_t port, uint8_t value) { machine().out(port, value); }

}  // namespace pc
