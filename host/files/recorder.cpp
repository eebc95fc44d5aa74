#include "host/files/recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "host/files/whole_file.h"
#include "host/files/whole_file_os.h"
#include "host/picture/bmp_frame.h"
#include "host/picture/frame_blend.h"
#include "host/picture/gif_frames.h"
#include "host/process/file_names.h"
#include "host/process/quoting.h"
#include "host/process/test_deadlines.h"

namespace host {
namespace {

// A display frame of mode 0x13 (800 dots by 449 lines), in virtual time.
constexpr uint64_t DISPLAY_FRAME = vpc::UNITS_PER_DOT_MODE13 * 800 * 449;
// About half a second of frames may wait for ffmpeg.
constexpr size_t QUEUE_FRAMES = 35;
// What is kept of ffmpeg's messages: more than its last line needs.
constexpr size_t LOG_TAIL_BYTES = 32 * 1024;
// How long the real ffmpeg may take to decode a frame of the video, to tell
// whether what an ended ffmpeg left plays.
constexpr std::chrono::seconds PROBE_LIMIT{10};

}  // namespace

EncoderLimits encoderLimits(const Environment& env) {
  EncoderLimits limits;
  for (std::chrono::milliseconds* limit : {&limits.stall, &limits.finish, &limits.grace})
    *limit = testScaled(*limit, env);
  return limits;
}

std::string secondsText(std::chrono::milliseconds limit) {
  char text[32];
  std::snprintf(text, sizeof text, "%g second%s", double(limit.count()) / 1000, limit.count() == 1000 ? "" : "s");
  return text;
}

std::vector<std::string> ffmpegArguments(const std::string& container, FrameSize size, bool seekable, bool oneTable,
                                         RecordQuality quality, const std::string& rate) {
  // -y: the output is fishtank's own file, open and empty.
  std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
  const std::vector<std::string> encoding = encodingArguments(container, size, oneTable, quality, rate);
  args.insert(args.end(), encoding.begin(), encoding.end());
  // Fragments make an mp4 playable up to its last fragment even when ffmpeg
  // itself is killed before it can write the index.
  if (container == "mp4") args.insert(args.end(), {"-movflags", "+frag_keyframe+empty_moov+default_base_moof"});
  // The output is standard output, which is the file: reopened through
  // /proc it is the same file, and ffmpeg can seek in it; as a pipe it is
  // written straight on.
  args.insert(args.end(),
              {"-f", container == "mkv" ? "matroska" : container, seekable ? "file:/proc/self/fd/1" : "pipe:1"});
  return args;
}

Recorder::Recorder(std::string path, FrameSize size, bool overwrite, std::vector<uint32_t> gifColours,
                   RecordQuality quality, RecordTiming timing)
    : path_(std::move(path)),
      container_(containerOf(path_)),
      size_(size.width > 0 ? size : defaultRecordSize(container_)),
      gifColours_(std::move(gifColours)),
      quality_(quality),
      timing_(timing),
      refreshes_(timing.rate),
      overwrite_(overwrite),
      limits_(encoderLimits()),
      ffmpegLog_(LOG_TAIL_BYTES),
      queue_(QUEUE_FRAMES) {}

Recorder::~Recorder() { finish(); }

std::string Recorder::start() {
  if (std::string e = file_.create(path_); !e.empty()) return "--record: " + e;
  if (std::string e = input_.open(); !e.empty()) return "--record: " + e;
  // ffmpeg's complaints are kept aside: fishtank reports a failure in one
  // line of its own, with ffmpeg's last word in it.
  const bool seekable = !standardOutputByName().empty();
  const std::string rate = timing_.rate.frames == 0 ? ""
                           : timing_.rate.per == 1
                               ? std::to_string(timing_.rate.frames)
                               : std::to_string(timing_.rate.frames) + "/" + std::to_string(timing_.rate.per);
  Command command{ffmpegArguments(container_, size_, seekable, !gifColours_.empty(), quality_, rate)};
  command.streams = {input_.childEnd(), Stream::descriptor(file_.fd()), Stream::descriptor(ffmpegLog_.childEnd())};
  command.ownGroup = true;
  ffmpeg_ = Subprocess(command);
  input_.started();
  ffmpegLog_.started();
  if (!ffmpeg_.running()) {
    input_.close();
    file_.discard();
    // The program found may still not start: a script whose interpreter is
    // missing fails as a missing program would.
    const std::filesystem::path found = findOnPath("ffmpeg");
    if (found.empty()) return NO_FFMPEG;
    return "--record: cannot start " + host::quoted(nameOf(found)) + ": " + std::strerror(ffmpeg_.startError());
  }
  worker_ = std::thread([this] { work(); });
  return "";
}

void Recorder::write(const vpc::FrameImage& image, const std::function<bool()>& keepWaiting, vpc::Ticks ends) {
  if (!image.hasRendered) return;
  {
    std::lock_guard lock(mutex_);
    if (!error_.empty() || finished_) return;
    if (timing_.rate.frames == 0 && !recordsFrame(container_, offered_++)) return;
  }
  if (timing_.rate.frames == 0) {
    queue_.push(copyOf(image), keepWaiting);
    return;
  }
  // The first frame's start is taken a display frame before its end.
  const vpc::Ticks starts = held_ ? heldEnds_ : ends - vpc::Ticks(DISPLAY_FRAME);
  if (held_) writeRefreshes(ends, &image, keepWaiting);
  held_ = copyOf(image);
  heldStarts_ = starts;
  heldEnds_ = ends;
}

void Recorder::writeRefreshes(vpc::Ticks nextEnd, const vpc::FrameImage* next,
                              const std::function<bool()>& keepWaiting) {
  const bool blend = timing_.blend && next != nullptr && next->width == held_->width && next->height == held_->height;
  refreshes_.refreshesOf(heldEnds_, nextEnd, [&](double weight) {
    std::unique_ptr<vpc::FrameImage> out = copyOf(*held_);
    if (blend && weight > 0) blendFrames(*held_, *next, weight, *out);
    queue_.push(std::move(out), keepWaiting);
  });
}

std::unique_ptr<vpc::FrameImage> Recorder::copyOf(const vpc::FrameImage& image) {
  std::unique_ptr<vpc::FrameImage> copy;
  {
    std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      copy = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (copy) {
    copy->width = image.width;
    copy->height = image.height;
    copy->number = image.number;
    copy->mode = image.mode;
    copy->hasRendered = image.hasRendered;
    copy->rgb.assign(image.rgb.begin(), image.rgb.end());
  } else {
    copy = std::make_unique<vpc::FrameImage>(image);
  }
  return copy;
}

void Recorder::work() {
  std::vector<uint8_t> out;
  std::optional<GifFrames> gif;
  if (container_ == "gif") gif.emplace(size_, gifColours_);
  while (std::optional<std::unique_ptr<vpc::FrameImage>> next = queue_.pop()) {
    std::unique_ptr<vpc::FrameImage> image = std::move(*next);
    if (gif)
      gif->write(*image, out);
    else
      writeBmp(*image, out);
    const bool ok = send(out);
    {
      std::lock_guard lock(mutex_);
      spare_.push_back(std::move(image));
      if (!ok && error_.empty())
        error_ = stalled_ ? "--record: ffmpeg took no frame for " + secondsText(limits_.stall)
                          : "--record: ffmpeg stopped taking frames";
    }
    queue_.done();
    if (!ok) {
      queue_.abandon();
      return;
    }
  }
}

bool Recorder::send(std::span<const uint8_t> bytes) {
  const ChildInput::Sent sent = input_.write(bytes, limits_.stall);
  if (sent == ChildInput::Sent::stalled) {
    std::lock_guard lock(mutex_);
    stalled_ = true;
  }
  return sent == ChildInput::Sent::all;
}

std::string Recorder::error() {
  std::lock_guard lock(mutex_);
  return error_;
}

// ffmpeg is given the stall limit to exit once its input is closed, counted
// afresh whenever the file grows, up to the finish limit; a stalled one is
// ended at once.
Recorder::Outcome Recorder::waitForFfmpeg() {
  bool stalled;
  {
    std::lock_guard lock(mutex_);
    stalled = stalled_;
  }
  const auto size = [this] { return sizeOfOpenFile(file_.fd()); };
  std::chrono::milliseconds waited{0};
  for (uint64_t last = size(); !stalled && waited < limits_.finish;) {
    const std::chrono::milliseconds step = std::min(limits_.stall, limits_.finish - waited);
    if (std::optional<Ending> ending = ffmpeg_.waitFor(step)) return {*ending, false};
    waited += step;
    const uint64_t now = size();
    if (now == last) break;
    last = now;
  }
  ffmpeg_.askToEnd();
  if (std::optional<Ending> ending = ffmpeg_.waitFor(limits_.grace)) return {*ending, true, waited};
  ffmpeg_.end();
  return {ffmpeg_.wait(), true, waited};
}

bool Recorder::videoPlays() {
  if (sizeOfOpenFile(file_.fd()) == 0) return false;
  Command probe{{"ffmpeg", "-hide_banner", "-loglevel", "quiet", "-nostdin", "-i", "file:" + file_.path(), "-map",
                 "0:v:0", "-frames:v", "1", "-f", "null", "-"}};
  probe.streams = {Stream::null(), Stream::null(), Stream::null()};
  probe.ownGroup = true;
  Subprocess p(probe);
  if (!p.running()) return false;
  const std::optional<Ending> ending = p.waitFor(PROBE_LIMIT);
  return ending && ending->exited && ending->code == 0;
}

std::string Recorder::keepVideo(bool partial) {
  const std::string what = partial ? "the video so far" : "the video";
  // Closed first: Windows names no file that is open.
  if (!file_.close())
    return "cannot write " + host::quoted(file_.path()) + ": " + std::strerror(errno) + "; " + what + " is kept as " +
           host::quoted(file_.path());
  std::string e = file_.publish(path_, overwrite_ ? IfExists::replace : IfExists::keep);
  if (e.empty()) return partial ? what + " is kept as " + host::quoted(path_) : "";
  // Something that is not a file under the name (with --overwrite) is
  // left alone as a file that appeared would be.
  const std::string kind = os::unreplaceableKind(Directory::current(), path_);
  if (e == FILE_EXISTS || !kind.empty()) {
    const std::string name = file_.publishUnderFreeName(path_, e);
    if (!name.empty())
      return host::quoted(path_) + (kind.empty() ? " appeared" : " became " + kind) + " during the recording; " + what +
             " is kept as " + host::quoted(name);
  }
  return e + "; " + what + " is kept as " + host::quoted(file_.path());
}

// The last non-empty line that ffmpeg wrote, quoted.
std::string Recorder::lastLogLine(const std::string& log) const {
  std::string_view text = log;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  const size_t start = text.find_last_of("\r\n");
  if (start != std::string_view::npos) text.remove_prefix(start + 1);
  return text.empty() ? "" : host::quoted(text);
}

uint64_t Recorder::fileSize() {
  if (file_.fd() >= 0) fileSize_ = sizeOfOpenFile(file_.fd());
  return fileSize_;
}

std::string Recorder::finish() {
  {
    std::lock_guard lock(mutex_);
    if (finished_) return error_;
  }
  // The last frame at a rate of its own stays on the screen for as long as
  // the one before it lasted.
  if (held_ && error().empty()) writeRefreshes(heldEnds_ + (heldEnds_ - heldStarts_), nullptr, [] { return true; });
  held_.reset();
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  queue_.close();
  if (worker_.joinable()) worker_.join();
  input_.close();
  if (!ffmpeg_.running()) return error();
  const Outcome outcome = waitForFfmpeg();
  const std::string log = ffmpegLog_.finish();
  fileSize();
  std::lock_guard lock(mutex_);
  std::string problem;
  if (outcome.ended) {
    if (error_.empty())
      error_ = "--record: ffmpeg did not finish within " + secondsText(outcome.waited) + " of its last frame";
    error_ += ", and was ended";
    if (videoPlays()) {
      error_ += "; " + keepVideo(true);
    } else {
      file_.discard();
    }
  } else if (outcome.ending.waitError != 0) {
    problem = "lost ffmpeg: " + std::string(std::strerror(outcome.ending.waitError));
  } else if (!outcome.ending.exited || outcome.ending.code != 0) {
    const std::string said = lastLogLine(log);
    problem = "ffmpeg failed (" + outcome.ending.describe() + ")" + (said.empty() ? "" : ": " + said);
  }
  if (!problem.empty()) error_ = error_.empty() ? "--record: " + problem : error_ + ": " + problem;
  // An encoder that exits well may still have written nothing that plays
  // (nothing at all, or a header without a frame): that is no video.
  if (!outcome.ended && error_.empty() && !videoPlays())
    error_ = "--record: ffmpeg finished without a video that plays (" + std::to_string(fileSize_) +
             (fileSize_ == 1 ? " byte" : " bytes") + " written)";
  if (!outcome.ended) {
    if (error_.empty()) {
      if (std::string e = keepVideo(false); !e.empty()) error_ = "--record: " + e;
    } else {
      file_.discard();
    }
  }
  return error_;
}

}  // namespace host
