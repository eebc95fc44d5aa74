// The settings file: options that stay from run to run, one a line, named
// as on the command line without their "--": "frames=30", "scanlines".
// Blank lines and lines starting with "#" are skipped; space around a line
// is not part of it, nor is a carriage return at its end.
#pragma once

#include <string>
#include <vector>

namespace host {

struct SettingsFile {
  std::string name;   // as messages name it
  std::string text;   // its contents
  std::string error;  // why it could not be read, or empty
};

// A line as the option it gives and where: "--frames=30" from "NAME:3".
struct SettingLine {
  std::string argument;
  std::string from;
};

// The file's options in the order of its lines.
std::vector<SettingLine> settingLines(const SettingsFile& file);

}  // namespace host
