// The window's own keys as both windows and the page meet them: the
// bindings by scan code, where a key goes, what the controls make of it,
// and when the screensaver's input ends the run.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "host/live/key_route.h"
#include "host/live/live_machine.h"
#include "host/live/saver_rules.h"
#include "host/live/window_controls.h"
#include "host/options/options.h"
#include "host/outputs/run_outputs.h"
#include "host/process/about.h"
#include "host/run/host_keys.h"
#include "host/run/keyboard.h"

namespace {

using host::HostKey;
using host::ScanCode;
using namespace std::chrono;

// Follows a key from its scan code to its effect: hostKey turns code, modifiers and paused state
// into a HostKey, KeyRoute then says whether the window, the machine or the end of the run gets
// the event, and WindowControls carries out the HostKey and words the title and messages.
// SaverInput and keepDisplayOn are checked apart from that path. The tables for the route, the
// controls and the saver are sequences run against one object, so a row's result can depend on the
// rows above it. Times are computed from a starting point and passed in, not waited for.
constexpr ScanCode ENTER = 0x1C, KEYPAD_ENTER = 0xE01C, P = 0x19, PERIOD = 0x34, SLASH = 0x35, F1 = 0x3B, F2 = 0x3C,
                   F3 = 0x3D, ESC = 0x01, A = 0x1E, Q = 0x10, W = 0x11, NUM_LOCK = 0x45;

TEST(HostLiveKeys, EachHostKeyIsFoundByItsScanCodeAndWhatItNeeds) {
  struct Case {
    ScanCode key;
    // The values stand in the order alt, shift, ctrl: {true, false, false} on ENTER is Alt+Enter
    // and {false, false, true} on Q is Ctrl+Q. Reordering the fields would turn these rows into
    // other chords and still compile.
    host::KeyModifiers held;
    // This decides PERIOD alone in the table: the same key with the same modifiers is step when
    // paused and none when not. F11, P and Ctrl+W answer alike in both states.
    bool paused;
    HostKey does;
  };
  const Case cases[] = {
      {host::SCAN_F11, {false, false, false}, false, HostKey::fullscreen},
      {host::SCAN_F11, {false, true, false}, true, HostKey::fullscreen},  // other modifiers change nothing
      {ENTER, {true, false, false}, false, HostKey::fullscreen},
      {KEYPAD_ENTER, {true, false, false}, false, HostKey::fullscreen},
      {ENTER, {false, false, false}, false, HostKey::none},  // the program's Enter
      {host::SCAN_F12, {false, false, false}, false, HostKey::screenshot},
      {P, {false, false, false}, false, HostKey::pause},
      {P, {true, true, false}, false, HostKey::pause},
      {host::SCAN_PAUSE, {false, false, false}, true, HostKey::pause},
      {NUM_LOCK, {false, false, false}, false, HostKey::none},  // not Pause, though Windows gives it Pause's code
      {PERIOD, {false, false, false}, true, HostKey::step},
      {PERIOD, {false, false, false}, false, HostKey::none},  // the program's "." while the show goes on
      {F1, {false, false, false}, false, HostKey::keys},
      {SLASH, {false, true, false}, false, HostKey::keys},  // "?"
      {SLASH, {false, false, false}, false, HostKey::none},
      {F2, {false, false, false}, false, HostKey::scaling},
      {F3, {false, false, false}, false, HostKey::scanlines},
      {ESC, {false, false, false}, false, HostKey::none},
      {A, {true, false, false}, false, HostKey::none},
      {Q, {false, false, true}, false, HostKey::close},
      {W, {false, true, true}, true, HostKey::close},
      {Q, {false, false, false}, false, HostKey::none},  // the program's Q and W
      {W, {true, false, false}, false, HostKey::none},
      {A, {false, false, true}, false, HostKey::none},  // Ctrl+A is the program's
  };
  // The whole state goes in as arguments, so unlike the later tables these rows can stand in any
  // order.
  for (const Case& c : cases)
    EXPECT_EQ(host::hostKey(c.key, c.held, c.paused), c.does)
        << std::hex << c.key << " alt " << c.held.alt << " shift " << c.held.shift << " ctrl " << c.held.ctrl
        << " paused " << c.paused;
}

TEST(HostLiveKeys, TheWindowsOwnKeysHaveCodesInEveryHostButNeverReachTheMachine) {
  struct Case {
    // SDL numbers its scancodes by USB HID usage, hence a lookup by usage. The numbers are not set
    // one codes: P is 0x13 here and 0x19 as a ScanCode.
    uint16_t usage;    // SDL's scancode
    const char* code;  // the browser's name
    ScanCode key;
  };
  const Case cases[] = {
      {0x44, "F11", host::SCAN_F11},     {0x45, "F12", host::SCAN_F12},
      {0x48, "Pause", host::SCAN_PAUSE}, {0x13, "KeyP", P},
      {0x37, "Period", PERIOD},          {0x58, "NumpadEnter", KEYPAD_ENTER},
  };
  // Both lookups must land on the same ScanCode, since the bindings know keys by that code alone,
  // whichever host the key came from.
  for (const Case& c : cases) {
    EXPECT_EQ(host::scanCodeByUsage(c.usage), c.key) << c.code;
    EXPECT_EQ(host::scanCodeByCode(c.code), c.key) << c.code;
  }
  // No bytes at all is how a key is kept from the machine. It is a normal answer, not an error, so
  // callers must cope with an empty vector.
  for (const ScanCode key : {host::SCAN_F11, host::SCAN_F12, host::SCAN_PAUSE, ScanCode(0xE047)})
    EXPECT_EQ(host::setOneBytes(key, false), std::vector<uint8_t>{}) << std::hex << key;
  // The second argument marks a release. 0xE01C splits into the prefix 0xE0 and the code 0x1C, and
  // the release sets bit 7 of the code: 0x1C | 0x80 = 0x9C. The prefix stays as it is.
  EXPECT_EQ(host::setOneBytes(KEYPAD_ENTER, true), (std::vector<uint8_t>{0xE0, 0x9C}));
  // A code with a zero high byte gives one byte without a prefix. Num Lock must still get through,
  // though its neighbour in the bindings, Pause, does not.
  EXPECT_EQ(host::setOneBytes(NUM_LOCK, false), std::vector<uint8_t>{0x45});
  EXPECT_EQ(host::scanCodeByUsage(0x46), std::nullopt) << "Print Screen is nobody's";
}

TEST(HostLiveKeys, KeysGoToTheWindowTheMachineOrOutOfThePrompt) {
  struct Event {
    ScanCode key;
    bool down, repeat;
    // Written by hand instead of asked of hostKey, so that a release can say none after a press
    // that said step. That is what happens when the pause ends while the key is down.
    HostKey host;  // what the bindings say
    bool programEnded;
    HostKey does;  // what the route says
    // No row sets both: the press that ends the run is not also typed into the machine.
    bool toMachine, endsRun;
  };
  struct Case {
    const char* what;
    std::vector<Event> events;
  };
  // The route has to remember which presses the window took. In the third case PERIOD goes down as
  // a step and comes up bound to nothing; judged by its binding alone, that release would reach a
  // machine that never saw the press. The next press of the same key is the machine's again, and
  // so is its release.
  const Case cases[] = {
      {"a host key and its release stay the window's",
       {{P, true, false, HostKey::pause, false, HostKey::pause, false, false},
        {P, false, false, HostKey::none, false, HostKey::none, false, false}}},
      {"a host key held is done once, but a step at each repeat",
       {{F2, true, false, HostKey::scaling, false, HostKey::scaling, false, false},
        {F2, true, true, HostKey::scaling, false, HostKey::none, false, false},
        {PERIOD, true, false, HostKey::step, false, HostKey::step, false, false},
        {PERIOD, true, true, HostKey::step, false, HostKey::step, false, false}}},
      {"a step's release after the show went on stays the window's",
       {{PERIOD, true, false, HostKey::step, false, HostKey::step, false, false},
        {PERIOD, false, false, HostKey::none, false, HostKey::none, false, false},
        {PERIOD, true, false, HostKey::none, false, HostKey::none, true, false},
        {PERIOD, false, false, HostKey::none, false, HostKey::none, true, false}}},
      {"another key and its release reach the machine, its repeats not",
       {{A, true, false, HostKey::none, false, HostKey::none, true, false},
        {A, true, true, HostKey::none, false, HostKey::none, false, false},
        {A, false, false, HostKey::none, false, HostKey::none, true, false}}},
      {"once the program has ended a press ends the run, a release nothing",
       {{A, false, false, HostKey::none, true, HostKey::none, false, false},
        {ESC, true, false, HostKey::none, true, HostKey::none, false, true}}},
      {"the host keys work at the prompt",
       {{host::SCAN_F11, true, false, HostKey::fullscreen, true, HostKey::fullscreen, false, false}}},
  };
  for (const Case& c : cases) {
    // A new route for each case, because the keys it remembers must carry over between the events
    // of a case but not into the next one.
    host::KeyRoute route;
    int i = 0;
    for (const Event& e : c.events) {
      const host::KeyRoute::Way way = route.key(e.key, e.down, e.repeat, e.host, e.programEnded);
      EXPECT_EQ(way.host, e.does) << c.what << ", event " << i;
      EXPECT_EQ(way.toMachine, e.toMachine) << c.what << ", event " << i;
      EXPECT_EQ(way.endsRun, e.endsRun) << c.what << ", event " << i;
      ++i;
    }
  }
}

// A machine that never runs: the controls only ask it to pause and step.
struct HostLiveControls : ::testing::Test {
  // Members are built in the order declared: outputs takes options, and machine takes both, so
  // options has to stay first.
  host::Options options;
  host::RunOutputs outputs{options};
  host::LiveMachine machine{options, outputs, [] {}};
  // The look the key table starts from. GoogleTest builds a new fixture for each test, so no test
  // sees the look or the notes another one left.
  host::WindowControls controls{host::Look{host::Scaling::sharp, false}};
  const steady_clock::time_point t0 = steady_clock::now();
};

TEST_F(HostLiveControls, SayWhatEachKeyDidAndLeaveTheRestToTheWindow) {
  using Does = host::WindowControls::WindowDoes;
  struct Case {
    HostKey key;
    Does does;
    const char* title;   // right after
    const char* said;    // the first line on the picture, if any
    // The default lets most rows leave it out. Empty means the last line is not checked, not that
    // it must be empty.
    std::string last{};  // and its last
  };
  // Rows build on each other. F2 goes from sharp to nearest, to integer and back to sharp, and the
  // third press comes only in the last row; F3 turns scanlines on and later off.
  const Case cases[] = {
      {HostKey::fullscreen, Does::toggleFullscreen, "fishtank", ""},
      {HostKey::screenshot, Does::takeScreenshot, "fishtank", ""},
      {HostKey::close, Does::close, "fishtank", ""},
      {HostKey::scaling, Does::drawNewLook, "fishtank - scaling: nearest", "scaling: nearest"},
      {HostKey::scaling, Does::drawNewLook, "fishtank - scaling: integer", "scaling: integer"},
      {HostKey::scanlines, Does::drawNewLook, "fishtank - scanlines on", "scanlines on"},
      {HostKey::keys, Does::nothing,
       "fishtank - keys: Esc ends the aquarium, P or Pause pauses, . steps, F2 scaling, F3 scanlines, F11 or Alt+Enter "
       "fullscreen, F12 screenshot, Ctrl+Q or Ctrl+W close, F1 or ? these keys",
       "keys:", "fishtank " + std::string(host::version())},
      {HostKey::keys, Does::nothing, "fishtank", ""},  // taken down again
      {HostKey::scanlines, Does::drawNewLook, "fishtank - scanlines off", "scanlines off"},
      {HostKey::scaling, Does::drawNewLook, "fishtank - scaling: sharp", "scaling: sharp"},
  };
  steady_clock::time_point now = t0;
  for (const Case& c : cases) {
    // The rows are 100 ms apart, well within a note's life, so a new note has to replace the old
    // one at once. Taking the keys down also must not bring back the scanlines note of 200 ms
    // before.
    now += milliseconds(100);
    EXPECT_EQ(controls.pressed(c.key, machine, now), c.does) << c.title;
    EXPECT_EQ(controls.title(now), c.title);
    const std::vector<host::TextBlock> blocks = controls.messages().blocks(now);
    // The empty check comes first because back() on an empty vector is undefined. An expected ""
    // stands for no text on the picture.
    EXPECT_EQ(blocks.empty() ? "" : blocks.back().lines.front(), c.said) << c.title;
    if (!c.last.empty()) {
      EXPECT_EQ(blocks.back().lines.back(), c.last) << c.title;
    }
  }
  // Holds because the table has three scaling presses and two of scanlines, which end where they
  // began. Another such row above changes what to expect here.
  EXPECT_EQ(controls.look().scaling, host::Scaling::sharp);
  EXPECT_FALSE(controls.look().scanlines);
  // Ten rows put now at t0 + 1000 ms, so this asks for the title at 6000 ms. No call comes
  // between: the note has to go by the time passed in.
  EXPECT_EQ(controls.title(now + seconds(5)), "fishtank") << "a note goes after a few seconds";
}

TEST_F(HostLiveControls, TellThePauseOnceItsFrameIsOnTheScreen) {
  struct Step {
    // No value means the show is running, and the title then drops the frame at once.
    std::optional<uint64_t> paused;
    uint64_t shown;
    const char* title;
  };
  // The title waits for the picture: paused at 701 with 700 still shown, it goes on naming 700
  // until 701 is shown too.
  const Step steps[] = {
      {700, 699, "fishtank"},  // paused, but the frame before still shown
      {700, 700, "fishtank - paused at frame 700"},
      {701, 700, "fishtank - paused at frame 700"},  // a step on its way
      {701, 701, "fishtank - paused at frame 701"},
      {std::nullopt, 701, "fishtank"},
  };
  steady_clock::time_point now = t0;
  for (const Step& s : steps) {
    // The clock moves on inside the call, so title() below is asked at the same moment.
    controls.pauseShown(s.paused, s.shown, now += milliseconds(10));
    EXPECT_EQ(controls.title(now), s.title) << s.shown;
  }
}

TEST(HostLiveKeys, TheFullscreenSaverEndsAtInputOnlyAfterItsGrace) {
  using Clock = steady_clock;
  const Clock::time_point t0 = Clock::now();
  const milliseconds grace(2000);
  struct Input {
    milliseconds at;  // after the window showed
    bool press;       // else a move to (x, y)
    int x, y;
    bool ends;
  };
  struct Case {
    host::SaverMode mode;
    std::vector<Input> inputs;
  };
  // The move at 2000 ms is 2 to the right of (640, 530) and does not end the run. The next is just
  // 1 right and 1 down from there, yet it does: small moves add up instead of being judged one by
  // one. The large jump from (600, 500) does not count, as it fell within the grace.
  const Case cases[] = {
      {host::SaverMode::fullscreen,
       {{milliseconds(0), true, 0, 0, false},          // a key as the window shows
        {milliseconds(10), false, 600, 500, false},    // the pointer told where it is
        {milliseconds(500), false, 640, 530, false},   // a hand still on the mouse
        {milliseconds(2000), false, 642, 530, false},  // moved on by less than the threshold
        {milliseconds(2100), false, 643, 531, true},
        {milliseconds(2100), true, 0, 0, true}}},
      {host::SaverMode::intoWindow,
       {{milliseconds(3000), true, 0, 0, false}, {milliseconds(3000), false, 9, 9, false}}},
      {host::SaverMode::none, {{milliseconds(3000), true, 0, 0, false}, {milliseconds(3000), false, 9, 9, false}}},
  };
  for (const Case& c : cases) {
    host::SaverInput input(host::saverRules(c.mode), grace);
    // Ten seconds is far beyond the grace, so this shows that the grace runs from shown() and not
    // from construction.
    EXPECT_FALSE(input.pressEnds(t0 + seconds(10))) << "before the window shows";
    input.shown(t0);
    for (const Input& i : c.inputs) {
      const Clock::time_point now = t0 + i.at;
      // Exactly one of the two is called. A move also changes what later moves are measured
      // against, so calling both for a press would upset the rows after it.
      EXPECT_EQ(i.press ? input.pressEnds(now) : input.moveEnds(i.x, i.y, now), i.ends)
          << int(c.mode) << " at " << i.at.count() << " ms";
    }
  }
}

// The display is kept on while the show plays in a window of its own, as
// a video player keeps it: never paused, never once the program has ended,
// never in a screensaver.
TEST(HostLiveKeys, OnlyTheWindowPlayingKeepsTheDisplayOn) {
  // In mode none, pausing or ending is each enough by itself to let the display sleep. The
  // intoWindow row and the first fullscreen row are neither paused nor ended, so there the mode
  // alone gives false.
  const struct {
    host::SaverMode mode;
    bool paused, ended, keepsOn;
  } cases[] = {
      {host::SaverMode::none, false, false, true},        {host::SaverMode::none, true, false, false},
      {host::SaverMode::none, false, true, false},        {host::SaverMode::intoWindow, false, false, false},
      {host::SaverMode::fullscreen, false, false, false}, {host::SaverMode::fullscreen, true, true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(host::keepDisplayOn(host::saverRules(c.mode), c.paused, c.ended), c.keepsOn)
        << int(c.mode) << (c.paused ? " paused" : "") << (c.ended ? " ended" : "");
}

}  // namespace
