// Every key of the window and every exit code where a user looks for them:
// --help, the manual page and docs/command-line.md. The first two are
// written from the tables; the docs are written by hand.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "host/options/window_key_table.h"
#include "host/process/exit_codes.h"
#include "host_process.h"

namespace {

// From the line starting with `heading` to the next line starting with
// `next` (or the end).
std::string section(const std::string& text, std::string_view heading, std::string_view next) {
  const size_t start = text.find(std::string("\n").append(heading));
  if (start == std::string::npos) return "";
  const size_t end = text.find(std::string("\n").append(next), start + 1 + heading.size());
  return text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// Runs of white space as one space, as in text wrapped anyhow.
std::string squeezed(const std::string& text) {
  std::istringstream in(text);
  std::string word, out;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

// The first cell of each row of the Markdown tables in `text`.
std::set<std::string> firstCells(const std::string& text) {
  std::set<std::string> cells;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("| ", 0) == 0) cells.insert(line.substr(2, line.find(" |", 1) - 2));
  return cells;
}

TEST(HostOptionsManual, EveryKeyAndExitCodeIsInTheHelpTheManualAndTheDocs) {
  const auto [code, help] = host_test::runToEnd({FISHTANK_BINARY, "--help"});
  ASSERT_EQ(code, 0);
  const std::string helpKeys = squeezed(section(help, "  Keys:", "\n"));
  const std::string helpCodes = section(help, "Exit status:", "\n\n");
  const std::string docs = host_test::readFile(FISHTANK_SOURCE_DIR "/docs/command-line.md");
  const std::set<std::string> docKeys = firstCells(section(docs, "## The window", "## "));
  const std::set<std::string> docCodes = firstCells(section(docs, "## Exit status", "## "));
  ASSERT_FALSE(docKeys.empty()) << "no table of keys in docs/command-line.md";
  const std::string manual = host_test::readFile(FISHTANK_MANUAL);
  ASSERT_FALSE(manual.empty()) << FISHTANK_MANUAL;
  const std::string manualKeys = section(manual, ".SH KEYS", ".SH");
  const std::string manualCodes = section(manual, ".SH \"EXIT STATUS\"", ".SH");

  for (const host::WindowKeyHelp& key : host::WINDOW_KEYS) {
    const std::string names = host::keyNames(key);
    EXPECT_NE(helpKeys.find(names + " " + std::string(key.does)), std::string::npos) << names << " in --help";
    for (const std::string_view name : key.names) {
      if (name.empty()) continue;
      const std::string n(name);
      const bool inManual = manualKeys.find("\n.B " + n + "\n") != std::string::npos ||
                            manualKeys.find("\n.BR " + n + " ") != std::string::npos ||
                            manualKeys.find(" \" or \" " + n + "\n") != std::string::npos;
      EXPECT_TRUE(inManual) << n << " in the manual's KEYS";
      bool inDocs = false;
      for (const std::string& cell : docKeys)
        inDocs =
            inDocs || cell.find("**" + n + "**") != std::string::npos || cell.find("`" + n + "`") != std::string::npos;
      EXPECT_TRUE(inDocs) << n << " in the keys of docs/command-line.md";
    }
  }
  for (const host::ExitStatusHelp& s : host::EXIT_STATUSES) {
    const std::string c = std::to_string(s.code);
    EXPECT_NE(helpCodes.find("\n  " + c + " "), std::string::npos) << c << " in --help";
    EXPECT_NE(manualCodes.find("\n.B " + c + "\n"), std::string::npos) << c << " in the manual's EXIT STATUS";
    bool inDocs = false;
    for (const std::string& cell : docCodes) {
      std::string codes = ", ";  // "130, 143, 129" as ", 130, 143, 129,"
      codes.append(cell).append(",");
      inDocs = inDocs || codes.find(", " + c + ",") != std::string::npos;
    }
    EXPECT_TRUE(inDocs) << c << " in the exit status of docs/command-line.md";
  }
}

}  // namespace
