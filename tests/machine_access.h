#pragma once
// The machine's devices, writable, for tests that plant a state directly
// instead of reaching it through the ports. Hosts only look at them
// (VirtualPc::vga() and pit() are const).
#include "platform/virtual_pc.h"

namespace vpc {

struct TestAccess {
  static Vga& vga(VirtualPc& pc) { return pc.vga_; }
};

}  // namespace vpc
