// Windows: no child process to read from (recording is refused there).
#include "host/files/output_tail.h"

namespace host {

OutputTail::OutputTail(size_t limit) : limit_(limit) {}
OutputTail::~OutputTail() = default;
void OutputTail::started() {}
std::string OutputTail::finish() { return text_; }
void OutputTail::read() {}

}  // namespace host
