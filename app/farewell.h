// STUB: replaced by the text work.
#pragma once
namespace app {
[[noreturn]] void showFarewell();
}  // namespace app
