#include "host/process/signals.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include <atomic>
#include <csignal>

namespace host {
namespace {

std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The groups to kill on an abrupt end; 0 is a free place.
std::atomic<int> g_groups[8];

#ifdef _WIN32
// Ctrl+C, Ctrl+Break and a closing console come on a thread of their own and
// are noted as SIGINT and SIGTERM. A second one while the first is still
// being acted on is left to the system, which ends the process.
BOOL WINAPI noteConsoleEvent(DWORD event) {
  int none = 0;
  return g_signal.compare_exchange_strong(none, event == CTRL_C_EVENT ? SIGINT : SIGTERM) ? TRUE : FALSE;
}
#else
constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

void killGroups() {
#ifndef __EMSCRIPTEN__
  for (std::atomic<int>& g : g_groups)
    if (const int group = g.load(); group > 0) ::kill(-group, SIGKILL);
#endif
}

// A second signal while the first is still being acted on ends the process
// at once, in case finishing the run hangs.
extern "C" void noteSignal(int signal) {
  int none = 0;
  if (g_signal.compare_exchange_strong(none, signal)) return;
  killGroups();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}
#endif

}  // namespace

void installStopSignals() {
#ifdef _WIN32
  SetConsoleCtrlHandler(noteConsoleEvent, TRUE);
#else
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : STOP_SIGNALS) sigaction(s, &action, nullptr);
#endif
}

void requestStop(int signal) {
  int none = 0;
  g_signal.compare_exchange_strong(none, signal);
}

int stopSignal() { return g_signal.load(); }

void killGroupOnAbruptEnd(int group) {
  for (std::atomic<int>& g : g_groups) {
    int none = 0;
    if (g.compare_exchange_strong(none, group)) return;
  }
}

void forgetGroupOnAbruptEnd(int group) {
  for (std::atomic<int>& g : g_groups) {
    int same = group;
    if (g.compare_exchange_strong(same, 0)) return;
  }
}

}  // namespace host
