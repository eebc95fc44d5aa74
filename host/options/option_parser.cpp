// Reads a command line, or the page's parameters, by the option table.
#include <algorithm>
#include <optional>
#include <vector>

#include "host/options/option_table.h"
#include "host/process/quoting.h"

namespace host {
namespace {

class LineReader {
 public:
  LineReader(std::span<const OptionSpec> table, std::span<const Argument> args = {}) : table_(table), args_(args) {}

  std::string read(Options& options) {
    for (size_t i = 0; i < args_.size(); ++i) {
      if (std::string error = readOne(i, options); !error.empty())
        return args_[i].from.empty() ? error : std::string(args_[i].from).append(": ").append(error);
      if (!given_.empty() && given_.back().entry->use == Use::immediate) return "";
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
  // An option as given, and where.
  struct Given {
    const OptionSpec* entry;
    std::string_view from;
  };

  // The argument at `i` (and its value, when that is the next one).
  std::string readOne(size_t& i, Options& options) {
    const std::string_view arg = args_[i].text;
    std::string_view spelling = arg;
    std::optional<std::string_view> value;
    if (const size_t eq = arg.find('='); eq != std::string_view::npos) {
      spelling = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    const OptionSpec* entry = findOption(table_, spelling);
    if (entry == nullptr) {
      if (spelling.size() > 1 && spelling[0] == '-' && spelling != "--")
        return "unknown option: " + quoted(spelling) + " (see --help)";
      return "unexpected argument: " + quoted(arg);
    }
    const std::string name(spelling);
    if (!args_[i].from.empty() && !entry->setting) return name + ": not a setting, only for the command line";
    if (std::string error = note(*entry, spelling, args_[i].from); !error.empty()) return error;
    if (entry->takes == Takes::nothing && value) return name + ": takes no value";
    if (entry->takes == Takes::optionalValue && !value) value = entry->implicitValue;
    if (entry->takes == Takes::value && !value) {
      // A following option is never taken as a value: "--capture-dir --headless"
      // is a forgotten directory, not a directory named "--headless". A
      // line of the settings file is a whole option.
      if (i + 1 >= args_.size() || looksLikeOption(args_[i + 1].text) || !args_[i].from.empty() ||
          !args_[i + 1].from.empty())
        return name + ": missing value";
      value = args_[++i].text;
    }
    return entry->apply(spelling, value.value_or(""), options);
  }

  // Notes the option as given; an error when it was given before and may
  // not be repeated.
  std::string note(const OptionSpec& entry, std::string_view spelling, std::string_view from = {}) {
    if (!entry.repeatable && given(entry)) return std::string(spelling) + ": given more than once";
    given_.push_back({&entry, from});
    return "";
  }

  bool looksLikeOption(std::string_view arg) const {
    return arg.substr(0, 2) == "--" || findOption(table_, arg.substr(0, arg.find('='))) != nullptr;
  }

  bool given(const OptionSpec& entry) const {
    return std::any_of(given_.begin(), given_.end(), [&entry](const Given& g) { return g.entry == &entry; });
  }

  bool given(std::string_view name) const {
    const OptionSpec* entry = findOption(table_, name);
    return entry != nullptr && given(*entry);
  }

  // The option's name, and where it was read unless on the command line:
  // "--scale (fishtank.conf:3)".
  static std::string named(const Given& g) {
    std::string name(g.entry->name);
    if (!g.from.empty()) name.append(" (").append(g.from).append(")");
    return name;
  }

  // In the order the options were given, so that the message names the
  // first one that does not fit.
  std::string checkCombinations() const {
    const auto firstWith = [this](Use use) -> const Given* {
      const auto it = std::find_if(given_.begin(), given_.end(), [use](const Given& g) { return g.entry->use == use; });
      return it == given_.end() ? nullptr : &*it;
    };
    if (const Given* action = firstWith(Use::action)) {
      for (const Given& g : given_)
        if (g.entry != action->entry && g.entry->use != Use::any)
          return named(*action) + ": cannot be combined with " + named(g);
      return "";
    }
    if (const Given* headless = firstWith(Use::headless)) {
      for (const Given& g : given_)
        if (g.entry->use == Use::window) return named(g) + ": only for the window, not with " + named(*headless);
    }
    for (const Given& g : given_) {
      if (g.entry->needs.empty() || given(g.entry->needs)) continue;
      const OptionSpec* needed = findOption(table_, g.entry->needs);
      std::string error = named(g) + ": needs " + std::string(g.entry->needs);
      if (!needed->valueName.empty()) error.append(" ").append(needed->valueName);
      return error;
    }
    return "";
  }

  std::span<const OptionSpec> table_;
  std::span<const Argument> args_;
  std::vector<Given> given_;
};

}  // namespace

std::string applyCommandLine(std::span<const OptionSpec> table, std::span<const Argument> args, Options& options) {
  return LineReader(table, args).read(options);
}

const OptionSpec* findOption(std::span<const OptionSpec> table, std::string_view spelling) {
  for (const OptionSpec& entry : table)
    if (spelling == entry.name || (!entry.alias.empty() && spelling == entry.alias)) return &entry;
  return nullptr;
}

// Goes through the parameters in their order with the same table and the same test for repeats.
// Combinations are not checked on this path.
std::string applyPageParameters(std::span<const OptionSpec> table, std::span<const Parameter> parameters,
                                Options& options) {
  return LineReader(table).read(parameters, options);
}

}  // namespace host
