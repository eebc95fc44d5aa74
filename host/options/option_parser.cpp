// Reads a command line, or the page's parameters, by the option table.
#include <algorithm>
#include <optional>
#include <vector>

#include "host/options/option_table.h"
#include "host/process/quoting.h"

namespace host {
namespace {

// Reads one source of options by the table. `given_` holds pointers to the table's rows and
// compares their addresses, so the table must stay in place while the reader lives. It is not
// cleared, so a reader serves for one `read`.
class LineReader {
 public:
  LineReader(std::span<const OptionSpec> table, std::span<const std::string_view> args = {})
      : table_(table), args_(args) {}

  std::string read(Options& options) {
    for (size_t i = 0; i < args_.size(); ++i) {
      const std::string_view arg = args_[i];
      std::string_view spelling = arg;
      std::optional<std::string_view> value;
      if (const size_t eq = arg.find('='); eq != std::string_view::npos) {
        spelling = arg.substr(0, eq);
        value = arg.substr(eq + 1);
      }
      const OptionSpec* entry = find(spelling);
      if (entry == nullptr) {
        // A lone "-" or "--" counts as a stray argument, not as an option. For an unknown option
        // only the part before '=' is quoted.
        if (spelling.size() > 1 && spelling[0] == '-' && spelling != "--")
          return "unknown option: " + quoted(spelling) + " (see --help)";
        return "unexpected argument: " + quoted(arg);
      }
      const std::string name(spelling);
      // Noted by row, so a name and its alias count as the same option, and giving both is a
      // repeat unless the row allows it.
      if (std::string error = note(*entry, spelling); !error.empty()) return error;
      if (entry->takes == Takes::nothing && value) return name + ": takes no value";
      // An optional value is read only after '='. A word that follows separately is not taken but
      // read as the next argument.
      if (entry->takes == Takes::optionalValue && !value) value = entry->implicitValue;
      if (entry->takes == Takes::value && !value) {
        // A following option is never taken as a value: "--capture-dir --headless"
        // is a forgotten directory, not a directory named "--headless".
        if (i + 1 >= args_.size() || looksLikeOption(args_[i + 1])) return name + ": missing value";
        value = args_[++i];
      }
      // Gets the spelling as typed, alias or name, so that a message can repeat what the user
      // wrote.
      if (std::string error = entry->apply(spelling, value.value_or(""), options); !error.empty()) return error;
      // An immediate option ends the reading: later arguments are not looked at and combinations
      // not checked.
      if (entry->use == Use::immediate) return "";
    }
    return checkCombinations();
  }

  // The page's parameters: the rows read from the page, named without their
  // "--"; other names are the site's, and left alone.
  std::string read(std::span<const Parameter> parameters, Options& options) {
    for (const Parameter& p : parameters) {
      // Rows not meant for the page are skipped before their name is cut. A page row's name needs
      // at least two characters, because `substr` throws when it starts past the end.
      const auto it = std::find_if(table_.begin(), table_.end(), [&p](const OptionSpec& entry) {
        return entry.page && entry.name.substr(2) == p.name;
      });
      if (it == table_.end()) continue;
      if (std::string error = note(*it, p.name); !error.empty()) return error;
      // A parameter has no separate mark for a missing value, so an option without one accepts
      // just the empty string.
      if (it->takes == Takes::nothing && !p.value.empty()) return p.name + ": takes no value";
      if (std::string error = it->apply(p.name, p.value, options); !error.empty()) return error;
    }
    return "";
  }

 private:
  // Notes the option as given; an error when it was given before and may
  // not be repeated.
  std::string note(const OptionSpec& entry, std::string_view spelling) {
    if (!entry.repeatable && given(entry)) return std::string(spelling) + ": given more than once";
    given_.push_back(&entry);
    return "";
  }

  const OptionSpec* find(std::string_view spelling) const {
    for (const OptionSpec& entry : table_)
      if (spelling == entry.name || (!entry.alias.empty() && spelling == entry.alias)) return &entry;
    return nullptr;
  }

  bool looksLikeOption(std::string_view arg) const {
    // Besides anything with two dashes this catches aliases in the table, with or without
    // "=value". Another word with a single dash, such as "-5", may still be a value.
    return arg.substr(0, 2) == "--" || find(arg.substr(0, arg.find('='))) != nullptr;
  }

  bool given(const OptionSpec& entry) const { return std::find(given_.begin(), given_.end(), &entry) != given_.end(); }

  bool given(std::string_view name) const {
    const OptionSpec* entry = find(name);
    return entry != nullptr && given(*entry);
  }

  // In the order the options were given, so that the message names the
  // first one that does not fit.
  std::string checkCombinations() const {
    const auto firstWith = [this](Use use) {
      const auto it = std::find_if(given_.begin(), given_.end(), [use](const OptionSpec* s) { return s->use == use; });
      return it == given_.end() ? nullptr : *it;
    };
    // Next to an action only options marked `Use::any` may stand, so a second action is refused
    // too. The checks below are then skipped.
    if (const OptionSpec* action = firstWith(Use::action)) {
      for (const OptionSpec* entry : given_)
        if (entry != action && entry->use != Use::any)
          return std::string(action->name) + ": cannot be combined with " + std::string(entry->name);
      return "";
    }
    if (const OptionSpec* headless = firstWith(Use::headless)) {
      for (const OptionSpec* entry : given_)
        if (entry->use == Use::window)
          return std::string(entry->name) + ": only for the window, not with " + std::string(headless->name);
    }
    // Only the direct need is tested. A chain still holds, because the needed option has been
    // given as well and is tested in its own turn.
    for (const OptionSpec* entry : given_) {
      if (entry->needs.empty() || given(entry->needs)) continue;
      // `needs` must name a row of this same table; that row's value name completes the message,
      // as in "needs --capture-dir DIR".
      const OptionSpec* needed = find(entry->needs);
      std::string error = std::string(entry->name) + ": needs " + std::string(entry->needs);
      if (!needed->valueName.empty()) error.append(" ").append(needed->valueName);
      return error;
    }
    return "";
  }

  std::span<const OptionSpec> table_;
  std::span<const std::string_view> args_;
  std::vector<const OptionSpec*> given_;
};

}  // namespace

// Returns "" or the first error. On an error `options` keeps what was applied before it, so the
// caller should not go on with it.
std::string applyCommandLine(std::span<const OptionSpec> table, std::span<const std::string_view> args,
                             Options& options) {
  return LineReader(table, args).read(options);
}

// Goes through the parameters in their order with the same table and the same test for repeats.
// Combinations are not checked on this path.
std::string applyPageParameters(std::span<const OptionSpec> table, std::span<const Parameter> parameters,
                                Options& options) {
  return LineReader(table).read(parameters, options);
}

}  // namespace host
