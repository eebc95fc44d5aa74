// The program's course: start-up, the scene, the frame loop, the shut-down.
#pragma once

#include <cstdint>

namespace app {

inline constexpr uint16_t PROGRAM_PARAGRAPHS = 0x0FA0;      // 64,000 bytes kept
inline constexpr uint16_t BACK_BUFFER_PARAGRAPHS = 0x0FFF;  // 65,520 bytes
inline constexpr int PAGE_PAUSE_RETRACES = 70;
inline constexpr uint8_t BORDER_COLOUR = 255;
inline constexpr uint16_t BANNER_SCREEN_OFFSET = 2253;  // row 7, column 13
inline constexpr uint8_t ESC_SCAN_CODE = 0x01;

// The BIOS display combination codes of a VGA or MCGA display (7 to 12);
// with any other the program refuses to run.
constexpr bool displayAccepted(uint8_t code) { return code >= 7 && code <= 12; }

// The program: never returns; it ends in checkDisplay or in showFarewell.
[[noreturn]] void runIntro();

void checkDisplay();
void setUpScene();
void runFrameLoop();

// Puts every piece of the program's static state back to its initial value,
// as loading the program afresh would. Hosts call it before runIntro.
void loadProgramImage();

// loadProgramImage, then runIntro: the entry point a host runs.
void startProgram();

}  // namespace app
