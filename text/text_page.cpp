#include "text/text_page.h"
namespace text {
void showTextPage(std::span<const uint8_t>) {}
}  // namespace text
