// A command line declared as one table: each option once, with its spelling,
// its value, what it goes with, its help and how it is stored. The parser and
// the --help text both work from the table.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "host/process/exit_codes.h"

namespace host {

struct Options;

enum class Takes {
  nothing,        // a flag: --fullscreen
  value,          // --frames N or --frames=N
  optionalValue,  // --name or --name=V; without "=" the option's implicitValue
};

// What an option may be combined with.
enum class Use {
  run,        // a run, in the window or headless
  window,     // a run in the window only
  headless,   // makes the run headless, so `window` options are refused with it
  any,        // anything
  action,     // an action of its own, combined with `any` options only
  immediate,  // an action that ends the parse where it stands (--help)
};

struct OptionSpec {
  std::string_view name = {};       // "--frames"
  std::string_view alias = {};      // another spelling ("-h"), or empty
  std::string_view valueName = {};  // "N", shown in the help and in "needs" messages
  Takes takes = Takes::nothing;
  std::string_view implicitValue = {};  // for Takes::optionalValue
  bool repeatable = false;
  Use use = Use::run;
  std::string_view needs = {};    // an option that must be given too, or empty
  std::string_view section = {};  // the --help section that lists it
  std::string_view help = {};     // wrapped at 79 columns in --help
  bool page = false;              // also read from the page's address, named without "--"
  bool setting = true;            // may stand in the settings file, named without "--"
  // Stores the value ("" for a flag); an error naming the option as spelt
  // (`option`), such as `--frames: not a number: "12x"`, or empty.
  std::string (*apply)(std::string_view option, std::string_view value, Options& options) = nullptr;
};

// An argument and where it comes from: empty for the command line,
// "FILE:LINE" for a line of the settings file.
struct Argument {
  std::string_view text;
  std::string_view from = {};
};

// Applies the arguments to `options` by the table and checks the table's
// rules (repetition, values, needs, what goes with what); the first problem
// as one line naming the option, and where it was read unless on the command
// line, or empty.
std::string applyCommandLine(std::span<const OptionSpec> table, std::span<const Argument> args, Options& options);

// The row spelt so ("--frames", "-h"), or null.
const OptionSpec* findOption(std::span<const OptionSpec> table, std::string_view spelling);

// A parameter of the page's address, decoded: "pause-at" and "800".
struct Parameter {
  std::string name;
  std::string value;  // empty when the address gives none
};

// Applies the parameters to `options` by the rows marked `page`, each named
// without its "--" (other names are ignored), with the command line's
// repetition and value checks; the first problem as one line, or empty.
std::string applyPageParameters(std::span<const OptionSpec> table, std::span<const Parameter> parameters,
                                Options& options);

// The options listed section by section, each with its help wrapped beside
// it; `notes` maps a section to prose printed under it.
struct SectionNote {
  std::string_view section = {};
  std::string_view text;
};
std::string optionHelp(std::span<const OptionSpec> table, std::span<const SectionNote> notes);
// The exit codes, each with when it is given wrapped beside it.
std::string exitStatusHelp(std::span<const ExitStatusHelp> statuses);

}  // namespace host
