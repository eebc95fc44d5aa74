/*
 * Makes each line of the settings file that holds an option into a command line argument, paired
 * with its place for messages.
 */
#include "host/options/settings_file.h"

#include <algorithm>
#include <string_view>

namespace host {

std::vector<SettingLine> settingLines(const SettingsFile& file) {
  constexpr std::string_view SPACE = " \t\r\f\v";
  std::vector<SettingLine> lines;
  std::string_view text = file.text;
  // Skipped lines count too, so the number is the line's place in the file.
  for (size_t number = 1; !text.empty(); ++number) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // On a blank line the search gives npos, which min cuts to the line's length.
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(SPACE)));
    line = line.substr(0, line.find_last_not_of(SPACE) + 1);
    if (line.empty() || line[0] == '#') continue;
    std::string argument = line.starts_with("--") ? "" : "--";
    argument.append(line);
    lines.push_back({std::move(argument), file.name + ":" + std::to_string(number)});
  }
  return lines;
}

}  // namespace host
