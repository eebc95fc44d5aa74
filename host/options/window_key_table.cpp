/*
 * Builds the key texts by walking WINDOW_KEYS in its order. The title, the picture and --help
 * share one loop, which a member pointer tells which text to take; the page's list has its own, as
 * it leaves rows out.
 */
#include "host/options/window_key_table.h"

#include "host/process/about.h"

namespace host {
namespace {

// `head`, then each key's names and its text, `first` before the first and
// `between` the others.
std::string listed(std::string head, std::string_view first, std::string_view between,
                   std::string_view WindowKeyHelp::*text) {
  for (const WindowKeyHelp& key : WINDOW_KEYS) {
    // The key is a reference into the table, so its address tells the first row.
    head += &key == WINDOW_KEYS.data() ? first : between;
    head += keyNames(key) + " " + std::string(key.*text);
  }
  return head;
}

}  // namespace

std::string keyNames(const WindowKeyHelp& key) {
  std::string s(key.names[0]);
  if (!key.names[1].empty()) s.append(" or ").append(key.names[1]);
  return s;
}

std::string windowKeysTitle() { return listed("keys:", " ", ", ", &WindowKeyHelp::brief); }

std::string windowKeysLines() {
  return listed("keys:", "\n", "\n", &WindowKeyHelp::brief).append("\n").append(nameAndVersion());
}

std::string pageKeysList() {
  std::string list;
  for (const WindowKeyHelp& key : WINDOW_KEYS) {
    // Skipped before the separator is added, so a row without page text, such as Esc, leaves no
    // stray comma.
    if (key.page.empty()) continue;
    if (!list.empty()) list += ", ";
    list.append(key.names[0]).append(" ").append(key.page);
  }
  return list;
}

std::string windowKeysHelp() {
  return listed("Keys:", " ", "; ", &WindowKeyHelp::does) + "; all other keys reach the virtual keyboard.";
}

}  // namespace host
