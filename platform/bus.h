// The way in to the operations behind pc::: the processor's side of the
// virtual PC (port accesses, the interrupt flag, virtual time) and the BIOS
// and DOS services. Only platform/pc.cpp and the tests include this header;
// a host drives the machine through VirtualPc's public operations.
#pragma once

#include <cstdint>
#include <span>

#include "platform/virtual_pc.h"

namespace vpc {

class Bus {
 public:
  explicit Bus(VirtualPc& pc) : pc_(pc) {}
  static Bus current() { return Bus(VirtualPc::current()); }

  uint8_t in(uint16_t port) { return pc_.in(port); }
  void out(uint16_t port, uint8_t value) { pc_.out(port, value); }
  bool inRetrace() { return pc_.inRetrace(); }
  void pollStatus(uint8_t mask, uint8_t want) { pc_.pollStatus(mask, want); }
  bool quietFor(size_t accesses) const { return pc_.quietFor(accesses); }
  void passPortTime(size_t accesses) { pc_.passPortTime(accesses); }
  void advanceTo(Ticks t) { pc_.advanceToInstant(t); }
  bool interruptsEnabled() const { return pc_.interruptsEnabled(); }
  void cli() { pc_.cli(); }
  void sti() { pc_.sti(); }
  Vga& vga() { return pc_.vga_; }

  void biosSetMode(uint8_t mode) { pc_.biosSetMode(mode); }
  uint8_t biosDisplayCombination() { return pc_.biosDisplayCombination(); }
  bool dosResize(uint16_t paragraphs) { return pc_.dosResize(paragraphs); }
  std::span<uint8_t> dosAllocate(uint16_t paragraphs) { return pc_.dosAllocate(paragraphs); }
  void dosPrint(std::span<const uint8_t> text) { pc_.dosPrint(text); }
  [[noreturn]] void dosExit(uint8_t code) { pc_.dosExit(code); }
  pc::InterruptHandler dosGetVector(uint8_t n) { return pc_.dosGetVector(n); }
  void dosSetVector(uint8_t n, pc::InterruptHandler handler) { pc_.dosSetVector(n, handler); }

 private:
  VirtualPc& pc_;
};

}  // namespace vpc
