// The options' part of --help, laid out from the option table.
#include <algorithm>
#include <string>
#include <vector>

#include "host/options/option_table.h"

namespace host {
namespace {

constexpr size_t WIDTH = 79;  // what an 80-column terminal shows without wrapping
// Where the help texts begin. A label of up to 25 characters shares its line with the text, which
// leaves at least two spaces between them.
constexpr size_t HELP_COLUMN = 27;

// `text` broken into lines of at most WIDTH - indent characters, each
// starting with `indent` spaces; words longer than a line stand alone.
void appendWrapped(std::string& out, std::string_view text, size_t indent, size_t firstColumn) {
  // The first line may already hold a label; `firstColumn` is its width, or 0 on an empty line.
  size_t column = firstColumn;
  bool lineStarted = false;
  while (!text.empty()) {
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const std::string_view word = text.substr(0, text.find(' '));
    text.remove_prefix(word.size());
    // The 1 is the space before the word: at column 70 a word of 8 letters ends at 79 and stays,
    // one of 9 goes to the next line.
    if (lineStarted && column + 1 + word.size() > WIDTH) {
      out += '\n';
      lineStarted = false;
      column = 0;
    }
    if (!lineStarted) {
      // Pads only what is missing: after a label of 10 characters, an indent of 27 adds 17 spaces.
      out.append(indent - std::min(indent, column), ' ');
      column = std::max(indent, column);
    } else {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    lineStarted = true;
  }
  // Written even when the text is empty, so a label's line is still closed.
  out += '\n';
}

std::string label(const OptionSpec& entry) {
  std::string s = "  ";
  s += entry.name;
  if (!entry.alias.empty()) s.append(", ").append(entry.alias);
  if (entry.takes == Takes::value) s.append(" ").append(entry.valueName);
  if (entry.takes == Takes::optionalValue) s.append("[=").append(entry.valueName).append("]");
  return s;
}

}  // namespace

std::string exitStatusHelp(std::span<const ExitStatusHelp> statuses) {
  constexpr size_t WHEN_COLUMN = 7;
  std::string out = "\nExit status:\n";
  for (const ExitStatusHelp& s : statuses) {
    const std::string head = "  " + std::to_string(s.code);
    out += head;
    appendWrapped(out, s.when, WHEN_COLUMN, head.size());
  }
  return out;
}

std::string optionHelp(std::span<const OptionSpec> table, std::span<const SectionNote> notes) {
  // Sections appear in the order the table first names them, and rows of one section need not
  // stand together.
  std::vector<std::string_view> sections;
  for (const OptionSpec& entry : table)
    if (std::find(sections.begin(), sections.end(), entry.section) == sections.end()) sections.push_back(entry.section);
  std::string out;
  for (const std::string_view section : sections) {
    out += '\n';
    out += section;
    out += ":\n";
    for (const OptionSpec& entry : table) {
      if (entry.section != section) continue;
      const std::string head = label(entry);
      out += head;
      // A label of 26 characters or more would touch the text, so the text starts on the next
      // line.
      if (head.size() + 1 >= HELP_COLUMN) {
        out += '\n';
        appendWrapped(out, entry.help, HELP_COLUMN, 0);
      } else {
        appendWrapped(out, entry.help, HELP_COLUMN, head.size());
      }
    }
    // Notes follow the options of their section; a note whose section has no option is not
    // printed.
    for (const SectionNote& note : notes)
      if (note.section == section) appendWrapped(out, note.text, 2, 0);
  }
  return out;
}

}  // namespace host
