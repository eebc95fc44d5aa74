/*
 * Scans from IRQ 0 upward, so the lowest number wins; an accepted request holds back itself and
 * higher numbers until endOfInterrupt() clears it.
 */
#include "platform/pic.h"

namespace vpc {

void Pic::endOfInterrupt() {
  for (int irq = 0; irq < 8; ++irq) {
    if (isr_ & (1u << irq)) {
      isr_ = uint8_t(isr_ & ~(1u << irq));
      // One call ends one interrupt: isr_ 0x03 becomes 0x02, so IRQ 1 stays in service.
      return;
    }
  }
}

std::optional<int> Pic::pending() const {
  for (int irq = 0; irq < 8; ++irq) {
    const uint8_t bit = uint8_t(1u << irq);
    if (isr_ & bit) return std::nullopt;  // a higher or equal priority is in service
    // A masked request is passed over but stays in irr_, so it can be delivered once unmasked.
    if ((irr_ & bit) && !(imr_ & bit)) return irq;
  }
  return std::nullopt;
}

void Pic::accept(int irq) {
  irr_ = uint8_t(irr_ & ~(1u << irq));
  isr_ = uint8_t(isr_ | (1u << irq));
}

}  // namespace vpc
