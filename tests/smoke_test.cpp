/*
 * Checks that a newly built virtual machine is in text mode 03h.
 */
#include <gtest/gtest.h>

#include "app/intro.h"
#include "platform/virtual_pc.h"

TEST(Smoke, MachineBoots) {
  vpc::VirtualPc pc;
  EXPECT_EQ(pc.vga().mode(), 0x03);
}
