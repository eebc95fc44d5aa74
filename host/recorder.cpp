#include "host/recorder.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "host/quoting.h"
#include "host/scaler.h"
#include "host/whole_file.h"

namespace host {
namespace {

// About half a second of frames may wait for ffmpeg.
constexpr size_t QUEUE_FRAMES = 35;

std::string lowerCase(std::string s) {
  for (char& c : s) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
  return s;
}

}  // namespace

std::string containerOf(const std::string& path) {
  const std::string ext = lowerCase(std::filesystem::path(path).extension().string());
  return ext == ".mp4" || ext == ".mkv" || ext == ".webm" ? ext.substr(1) : "";
}

std::vector<std::string> ffmpegArguments(const std::string& output, const std::string& container, bool realTime) {
  std::vector<std::string> args = {
      "ffmpeg",     "-hide_banner",    "-loglevel",
      "error",      "-nostdin",        "-y",
      "-f",         "rawvideo",        "-pixel_format",
      "rgb24",      "-video_size",     std::to_string(RECORD_WIDTH) + "x" + std::to_string(RECORD_HEIGHT),
      "-framerate", RECORD_FRAME_RATE, "-i",
      "pipe:0"};
  // A key frame every half second: an interrupted file loses little.
  if (container == "webm") {
    args.insert(args.end(), {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1", "-crf",
                             "30", "-b:v", "0", "-pix_fmt", "yuv420p", "-g", "35"});
  } else {
    // A live show needs an encoder well ahead of 70 frames a second.
    args.insert(args.end(), {"-c:v", "libx264", "-preset", realTime ? "superfast" : "veryfast", "-crf", "18",
                             "-pix_fmt", "yuv420p", "-g", "35"});
  }
  // Fragments make an mp4 playable up to its last fragment even when ffmpeg
  // itself is killed before it can write the index.
  if (container == "mp4") args.insert(args.end(), {"-movflags", "+frag_keyframe+empty_moov+default_base_moof"});
  // The format is named, as the temporary name has no telling extension;
  // "file:" keeps ffmpeg from reading a name like "http:x" as a protocol.
  args.insert(args.end(), {"-f", container == "mkv" ? "matroska" : container, "file:" + output});
  return args;
}

Recorder::Recorder(std::string path, bool overwrite, bool realTime)
    : path_(std::move(path)),
      temporary_(temporaryNameFor(path_)),
      overwrite_(overwrite),
      realTime_(realTime),
      queue_(QUEUE_FRAMES) {}

Recorder::~Recorder() { finish(); }

std::string Recorder::start() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::string("--record: cannot make a pipe: ") + std::strerror(errno);
  fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);  // fewer, larger writes; a hint only
  // ffmpeg's complaints are kept aside: fishtank reports a failure in one
  // line of its own, with ffmpeg's last word in it.
  ffmpegLog_ = memfd_create("ffmpeg-log", MFD_CLOEXEC);
  Command command{ffmpegArguments(temporary_, containerOf(path_), realTime_)};
  command.streams = {Stream::descriptor(fds[0]), Stream::null(), Stream::descriptor(ffmpegLog_)};
  command.ownGroup = true;
  ffmpeg_ = Subprocess(command);
  close(fds[0]);
  if (!ffmpeg_.running()) {
    close(fds[1]);
    if (ffmpeg_.startError() == ENOENT) return "--record: no ffmpeg program on PATH";
    return std::string("--record: cannot start ffmpeg: ") + std::strerror(ffmpeg_.startError());
  }
  pipe_ = fds[1];
  worker_ = std::thread([this] { work(); });
  return "";
}

void Recorder::write(const vpc::FrameImage& image) {
  if (!image.hasRendered) return;
  std::unique_ptr<vpc::FrameImage> copy;
  {
    std::lock_guard lock(mutex_);
    if (!error_.empty() || finished_) return;
    if (!spare_.empty()) {
      copy = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (copy) {
    copy->width = image.width;
    copy->height = image.height;
    copy->number = image.number;
    copy->rgb.assign(image.rgb.begin(), image.rgb.end());
  } else {
    copy = std::make_unique<vpc::FrameImage>(image);
  }
  queue_.push(std::move(copy));
}

void Recorder::work() {
  std::vector<uint8_t> out(size_t(RECORD_WIDTH) * RECORD_HEIGHT * 3);
  std::unique_ptr<Scaler> scaler;
  while (std::optional<std::unique_ptr<vpc::FrameImage>> next = queue_.pop()) {
    std::unique_ptr<vpc::FrameImage> image = std::move(*next);
    if (!scaler || scaler->inWidth() != image->width || scaler->inHeight() != image->height)
      scaler = std::make_unique<Scaler>(image->width, image->height, RECORD_WIDTH, RECORD_HEIGHT);
    scaler->scale(image->rgb, out);
    const bool ok = writeAll(pipe_, out);
    {
      std::lock_guard lock(mutex_);
      spare_.push_back(std::move(image));
      if (ok) ++written_;
      if (!ok) error_ = "--record: ffmpeg stopped taking frames";
    }
    queue_.done();
    if (!ok) {
      queue_.abandon();
      return;
    }
  }
}

std::string Recorder::error() {
  std::lock_guard lock(mutex_);
  return error_;
}

uint64_t Recorder::framesWritten() {
  std::lock_guard lock(mutex_);
  return written_;
}

std::string Recorder::waitForFfmpeg() {
  const Ending ending = ffmpeg_.wait();
  if (ending.waitError != 0) return "lost ffmpeg: " + std::string(std::strerror(ending.waitError));
  if (ending.exited && ending.code == 0) return "";
  const std::string said = lastLogLine();
  return "ffmpeg failed (" + ending.describe() + ")" + (said.empty() ? "" : ": " + said);
}

// The last non-empty line that ffmpeg wrote, made printable and short.
std::string Recorder::lastLogLine() const {
  if (ffmpegLog_ < 0) return "";
  std::string text(4096, '\0');
  const off_t size = lseek(ffmpegLog_, 0, SEEK_END);
  const off_t from = size > off_t(text.size()) ? size - off_t(text.size()) : 0;
  const ssize_t got = pread(ffmpegLog_, text.data(), text.size(), from);
  text.resize(got > 0 ? size_t(got) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  const size_t start = text.find_last_of("\r\n");
  std::string line = start == std::string::npos ? text : text.substr(start + 1);
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  if (line.size() > 160) line = line.substr(0, 157) + "...";
  return line;
}

std::string Recorder::finish() {
  {
    std::lock_guard lock(mutex_);
    if (finished_) return error_;
    finished_ = true;
  }
  queue_.close();
  if (worker_.joinable()) worker_.join();
  if (pipe_ >= 0) close(pipe_);
  pipe_ = -1;
  const bool started = ffmpeg_.running();
  const std::string status = started ? waitForFfmpeg() : "";
  std::lock_guard lock(mutex_);
  if (!status.empty()) error_ = error_.empty() ? "--record: " + status : error_ + ": " + status;
  if (started && error_.empty()) {
    // Named only now that it is whole; never over a file that appeared meanwhile.
    const std::string e = publishFile(temporary_, path_, overwrite_ ? IfExists::replace : IfExists::keep);
    if (e == FILE_EXISTS)
      error_ = "--record: " + host::quoted(path_) + " appeared during the recording; kept it";
    else if (!e.empty())
      error_ = "--record: " + e;
  } else if (started) {
    unlink(temporary_.c_str());
  }
  if (ffmpegLog_ >= 0) close(ffmpegLog_);
  ffmpegLog_ = -1;
  return error_;
}

}  // namespace host
