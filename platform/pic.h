// The interrupt controller (ports 0x20 and 0x21), as far as IRQ 0 and 1 go.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

namespace vpc {

inline constexpr uint16_t PIC_COMMAND_PORT = 0x20;
inline constexpr uint16_t PIC_MASK_PORT = 0x21;
inline constexpr uint8_t PIC_END_OF_INTERRUPT = 0x20;  // non-specific, to the command port

class Pic {
 public:
  uint8_t mask() const { return imr_; }
  void setMask(uint8_t value) { imr_ = value; }
  void raise(int irq) { irr_ |= uint8_t(1u << irq); }
  // Inline, as the timer's interrupt passes through these 45 times a frame.
  // Non-specific end-of-interrupt: clears the highest-priority (lowest)
  // in-service bit.
  void endOfInterrupt() { isr_ = uint8_t(isr_ & (isr_ - 1)); }
  // The IRQ that would be delivered now, if the processor accepts interrupts:
  // the highest-priority unmasked request, unless that or a higher priority
  // is in service.
  std::optional<int> pending() const {
    const unsigned requests = irr_ & ~imr_ & 0xFFu;
    if (requests == 0) return std::nullopt;
    const int irq = std::countr_zero(requests);
    if (isr_ & ((2u << irq) - 1)) return std::nullopt;
    return irq;
  }
  // pending() == 0 when IRQ 0 is requested: it is open and nothing is in
  // service, as IRQ 0 comes first.
  bool takesTimerRequest() const { return ((imr_ | isr_) & 1) == 0; }
  // The processor takes the interrupt: request to in-service.
  void accept(int irq) {
    irr_ = uint8_t(irr_ & ~(1u << irq));
    isr_ = uint8_t(isr_ | (1u << irq));
  }
  uint8_t requests() const { return irr_; }

 private:
  uint8_t imr_ = 0xB8;  // as the BIOS leaves it: timer, keyboard, cascade, disks and serial open
  uint8_t irr_ = 0;
  uint8_t isr_ = 0;
};

}  // namespace vpc
