/*
 * Opens a short connection of its own to the compositor, notes which of three interfaces it
 * announces, and returns words for the first one missing.
 */
#include "host/window/wayland_probe.h"

#include <wayland-client.h>

#include <cstring>

namespace host {
namespace {

struct Globals {
  bool seat = false, shell = false, shm = false;
};

void global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  auto* g = static_cast<Globals*>(data);
  // Called once for each announced interface, so a flag already set must survive the later calls.
  g->seat = g->seat || std::strcmp(interface, "wl_seat") == 0;
  g->shell = g->shell || std::strcmp(interface, "xdg_wm_base") == 0;
  g->shm = g->shm || std::strcmp(interface, "wl_shm") == 0;
}

void globalRemoved(void*, wl_registry*, uint32_t) {}

}  // namespace

std::string waylandLacks() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return "cannot connect to it";
  Globals g;
  wl_registry* registry = wl_display_get_registry(display);
  static const wl_registry_listener listener = {global, globalRemoved};
  wl_registry_add_listener(registry, &listener, &g);
  // The compositor answers the roundtrip after announcing its globals, so the flags are complete
  // once it returns; a negative result means the connection failed.
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!answered) return "it does not answer";
  if (!g.seat) return "it has no seat (no keyboard or pointer)";
  if (!g.shell) return "it has no shell for windows (xdg_wm_base)";
  if (!g.shm) return "it has no shared memory buffers (wl_shm)";
  return "";
}

}  // namespace host
