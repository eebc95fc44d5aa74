// What the windows of the live show say on their picture, and for how long.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "host/picture/picture_text.h"

namespace host {

// How long the keys stay in the title and on the picture after F1, and the
// word that the program has ended.
inline constexpr std::chrono::seconds KEYS_TIME{10};
inline constexpr const char* ENDED = "the program has ended: any key closes the window";
// The hint on the picture as the aquarium begins, in a window of its own.
inline constexpr const char* FIRST_HINT = "Esc: leave the aquarium \xC2\xB7 F1: keys";
// How long the picture says that the show goes on after a pause.
inline constexpr std::chrono::seconds PLAYING_TIME{2};

// The pause as a window tells it: "paused at frame N" on standard error and
// on the picture at each frame it pauses or steps to, and "playing" on the
// picture when the show goes on after one.
class PauseNotes {
 public:
  // The pause as it is now, once its frame is on the screen.
  void report(std::optional<uint64_t> paused, PictureMessages& messages, PictureMessages::Clock::time_point now);

 private:
  std::string note_;
};

}  // namespace host
