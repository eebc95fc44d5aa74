// The PC and DOS operations the intro uses, and nothing else.
//
// The intro is written as it would be for a real PC under DOS; these calls are
// the only way it reaches the machine. Behind them stands the virtual PC
// (virtual_pc.h), which models the VGA, the timer, the interrupt controller,
// the keyboard controller and the few DOS and BIOS services involved, in
// exact virtual time.
//
// Every operation that touches a port costs PORT_ACCESS_TIME of virtual time;
// the intro's own computation and its memory accesses take none. A due
// interrupt runs its handler at the start of the next operation, or at its due
// time while an operation waits.
#pragma once

#include <cstdint>
#include <span>

namespace pc {

// A 64 KiB segment window: any 16-bit offset addresses a byte of it, so
// offset arithmetic can wrap freely without leaving memory.
using SegmentWindow = std::span<uint8_t, 0x10000>;

using InterruptHandler = void (*)();

// --- VGA display -----------------------------------------------------------

// BIOS video service 00h. 0x13: 320x200x256; 0x03: 80x25 colour text. Clears
// video memory as the BIOS does and loads the mode's standard palette and
// border colour. The switch happens at the start of the next vertical retrace,
// so no displayed frame mixes two modes.
void setVideoMode(uint8_t mode);

// BIOS video service 1Ah/00h: the active display code (0 without the service).
uint8_t queryDisplayCombination();

// Input status register 1 (port 0x3DA), bit 3. Reading it also resets the
// attribute controller's index/data flip-flop.
bool inVerticalRetrace();

// Polls port 0x3DA: waits while bit 3 is set, then while it is clear, and
// returns at the beginning of the next vertical retrace.
void waitVerticalRetrace();

// DAC write index (0x3C8), then the values (0x3C9), three per entry.
void writeDac(uint8_t startIndex, std::span<const uint8_t> values);

// Attribute controller register 0x11 (overscan), with the palette-address-
// source bit set so the display stays on; runs with interrupts disabled.
void setOverscanColour(uint8_t index);

// CRT controller register 9 (maximum scan line) via 0x3D4/0x3D5.
uint8_t readMaxScanLine();
void writeMaxScanLine(uint8_t value);

// The video memory window at segment 0xA000 (mode 0x13 pixels).
SegmentWindow screen();

// --- DOS and the system devices --------------------------------------------

// DOS 4Ah on the program's own block. False when DOS refuses.
bool resizeProgramMemory(uint16_t paragraphs);

// DOS 48h. The 64 KiB window from the new block's segment (of which the first
// paragraphs * 16 bytes are the block); empty when DOS has no such block.
std::span<uint8_t> allocateMemory(uint16_t paragraphs);

// DOS 09h: writes the bytes up to (not including) the first '$' to standard
// output. A text without '$' is written to its end.
void printDollarString(std::span<const uint8_t> text);

// DOS 4Ch: ends the program with the return code. Does not return.
[[noreturn]] void exitProgram(uint8_t returnCode);

// DOS 35h and 25h.
InterruptHandler getInterruptVector(uint8_t vector);
void setInterruptVector(uint8_t vector, InterruptHandler handler);

// PIT channel 0: control byte 0x36 to port 0x43, then the divisor's low and
// high byte to port 0x40 (0 means 65536). The period restarts at once.
void programTimer(uint16_t divisor);

// Non-specific end-of-interrupt (0x20 to port 0x20).
void acknowledgeInterrupt();

// Interrupt controller mask (port 0x21), bit 1.
void maskKeyboardIrq();
void unmaskKeyboardIrq();

// Port 0x60: the last byte the keyboard controller produced.
uint8_t readKeyboardPort();

// The processor's interrupt flag.
void disableInterrupts();
void enableInterrupts();

}  // namespace pc
