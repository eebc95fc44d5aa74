// The window's keys, in one table: the window's title, --help and the manual
// page are written from it.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace host {

struct WindowKeyHelp {
  std::array<std::string_view, 2> names;  // the second empty for a key of one name
  std::string_view brief;                 // in the title, after the names
  std::string_view does;                  // in --help and the manual, after the names
  std::string_view page = {};             // in the page's list after the first name; empty where it has not the key
};

// In the order the title lists them. Esc is the program's key; the others
// belong to the window.
inline constexpr std::array<WindowKeyHelp, 9> WINDOW_KEYS = {{
    {{"Esc", ""}, "ends the aquarium", "ends the aquarium, and the show goes on to its closing page and the credits"},
    {{"P", "Pause"}, "pauses", "pauses, and goes on when pressed again", "pause"},
    {{".", ""},
     "steps",
     "steps one display frame while paused; while the show plays, it reaches the virtual keyboard as other keys do",
     "one frame"},
    {{"F2", ""}, "scaling", "cycles the scaling: integer, sharp, nearest", "scaling"},
    {{"F3", ""}, "scanlines", "turns the scan lines on or off", "scan lines"},
    {{"F11", "Alt+Enter"}, "fullscreen", "turns fullscreen on or off", "fullscreen"},
    {{"F12", ""},
     "screenshot",
     "saves a screenshot twice: fishtank-NNNN.png at 4:3, at the size shown, and fishtank-NNNN-native.png at "
     "640x400 or 720x400, in fishtank/ of the pictures directory (else in the current one), under the first number "
     "free for both"},
    {{"Ctrl+Q", "Ctrl+W"}, "close", "closes the window, as its close button does; Q and W alone are the program's"},
    {{"F1", "?"},
     "these keys",
     "shows these keys in the title, and on the picture with fishtank's name and version, for ten seconds"},
}};

// What the keys not in the table do, and any key once the show has ended.
inline constexpr std::string_view OTHER_KEYS =
    "All but Esc belong to the window and never reach the virtual keyboard; every other key reaches it as its scan "
    "code. After the show has ended, any key closes the window.";

// "P or Pause", for a row.
std::string keyNames(const WindowKeyHelp& key);
// The keys in a few words, for the title: "keys: Esc ends the aquarium, ...".
std::string windowKeysTitle();
// The same under the heading, a key a line, then the name and version, for
// the picture.
std::string windowKeysLines();
// The page's own keys, as its list says them: "P pause, . one frame, ...".
std::string pageKeysList();
// The keys in a sentence, for --help: "Keys: Esc ends the aquarium; ..., F1
// or ? shows these keys ...; all other keys reach the virtual keyboard."
std::string windowKeysHelp();

}  // namespace host
