// Windows: no recording (the command line refuses --record there before the
// run); a Recorder says so if one is made all the same.
#include "host/files/recorder.h"

namespace host {
namespace {

constexpr const char* NOT_HERE = "--record: recording is not available on Windows";

}  // namespace

std::vector<std::string> ffmpegArguments(const std::string&, FrameSize, bool, bool, RecordQuality, const std::string&) {
  return {};
}

Recorder::Recorder(std::string path, FrameSize size, bool overwrite, std::vector<uint32_t> gifColours,
                   RecordQuality quality, RecordTiming timing)
    : path_(std::move(path)),
      size_(size),
      gifColours_(std::move(gifColours)),
      quality_(quality),
      timing_(timing),
      refreshes_(timing.rate),
      overwrite_(overwrite),
      ffmpegLog_(0),
      queue_(1) {}
Recorder::~Recorder() = default;
std::string Recorder::start() { return NOT_HERE; }
void Recorder::write(const vpc::FrameImage&, const std::function<bool()>&, vpc::Ticks) {}
std::string Recorder::error() { return NOT_HERE; }
std::string Recorder::finish() { return ""; }
uint64_t Recorder::fileSize() { return 0; }

}  // namespace host
