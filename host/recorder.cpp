#include "host/recorder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/png_file.h"
#include "host/quoting.h"
#include "host/scaler.h"

extern char** environ;

namespace host {
namespace {

// About half a second of frames may wait for ffmpeg.
constexpr size_t QUEUE_FRAMES = 35;

std::string lowerCase(std::string s) {
  for (char& c : s) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
  return s;
}

std::string describeStatus(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

}  // namespace

std::string containerOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  const std::string ext = lowerCase(path.substr(dot + 1));
  return ext == "mp4" || ext == "mkv" || ext == "webm" ? ext : "";
}

std::string findFfmpeg() {
  const char* path = std::getenv("PATH");
  const std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t from = 0;
  for (;;) {
    const size_t colon = dirs.find(':', from);
    const std::string_view dir = dirs.substr(from, colon == std::string_view::npos ? dirs.npos : colon - from);
    std::string candidate(dir.empty() ? std::string_view(".") : dir);
    candidate.append("/ffmpeg");
    struct stat st {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (colon == std::string_view::npos) return "";
    from = colon + 1;
  }
}

std::vector<std::string> ffmpegArguments(const std::string& ffmpeg, const std::string& output,
                                         const std::string& container, bool realTime) {
  std::vector<std::string> args = {
      ffmpeg,       "-hide_banner",    "-loglevel",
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
    : path_(std::move(path)), overwrite_(overwrite), realTime_(realTime) {
  const size_t slash = path_.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  temporary_ = dir + "." + base + ".tmp-" + std::to_string(getpid());
}

Recorder::~Recorder() { finish(); }

std::string Recorder::start() {
  const std::string ffmpeg = findFfmpeg();
  if (ffmpeg.empty()) return "--record: no ffmpeg program on PATH";
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::string("--record: cannot make a pipe: ") + std::strerror(errno);
  fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);  // fewer, larger writes; a hint only

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // ffmpeg's complaints are kept aside: fishtank reports a failure in one
  // line of its own, with ffmpeg's last word in it.
  ffmpegLog_ = memfd_create("ffmpeg-log", MFD_CLOEXEC);
  if (ffmpegLog_ >= 0) posix_spawn_file_actions_adddup2(&actions, ffmpegLog_, STDERR_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own process group: Ctrl+C in the terminal reaches fishtank only,
  // which then ends the recording in order.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGINT, SIGTERM}) sigaddset(&defaults, s);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> args = ffmpegArguments(ffmpeg, temporary_, containerOf(path_), realTime_);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int spawned = posix_spawn(&pid_, ffmpeg.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(fds[0]);
  if (spawned != 0) {
    close(fds[1]);
    pid_ = -1;
    return "--record: cannot start " + ffmpeg + ": " + std::strerror(spawned);
  }
  pipe_ = fds[1];
  worker_ = std::thread([this] { work(); });
  return "";
}

void Recorder::write(const vpc::FrameImage& image) {
  if (!image.hasRendered) return;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.size() < QUEUE_FRAMES || !error_.empty() || finished_; });
  if (!error_.empty() || finished_) return;
  std::unique_ptr<vpc::FrameImage> copy;
  if (!spare_.empty()) {
    copy = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  if (copy) {
    copy->width = image.width;
    copy->height = image.height;
    copy->number = image.number;
    copy->rgb.assign(image.rgb.begin(), image.rgb.end());
  } else {
    copy = std::make_unique<vpc::FrameImage>(image);
  }
  lock.lock();
  queue_.push_back(std::move(copy));
  changed_.notify_all();
}

void Recorder::work() {
  std::vector<uint8_t> out(size_t(RECORD_WIDTH) * RECORD_HEIGHT * 3);
  std::unique_ptr<Scaler> scaler;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    if (queue_.empty() || !error_.empty()) return;
    std::unique_ptr<vpc::FrameImage> image = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    if (!scaler || scaler->inWidth() != image->width || scaler->inHeight() != image->height)
      scaler = std::make_unique<Scaler>(image->width, image->height, RECORD_WIDTH, RECORD_HEIGHT);
    scaler->scale(image->rgb, out);
    const bool ok = writeAll(pipe_, out.data(), out.size());
    lock.lock();
    spare_.push_back(std::move(image));
    if (!ok) {
      error_ = "--record: ffmpeg stopped taking frames";
      queue_.clear();
      changed_.notify_all();
      return;
    }
    ++written_;
    changed_.notify_all();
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
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) return std::string("lost ffmpeg: ") + std::strerror(errno);
  }
  pid_ = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  const std::string said = lastLogLine();
  return "ffmpeg failed (" + describeStatus(status) + ")" + (said.empty() ? "" : ": " + said);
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
    closing_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
  if (pipe_ >= 0) close(pipe_);
  pipe_ = -1;
  const bool started = pid_ > 0;
  const std::string status = started ? waitForFfmpeg() : "";
  std::lock_guard lock(mutex_);
  if (!status.empty()) error_ = error_.empty() ? "--record: " + status : error_ + ": " + status;
  if (started && error_.empty()) {
    // Named only now that it is whole; never over a file that appeared meanwhile.
    const std::string e = publishFile(temporary_, path_, overwrite_ ? IfExists::replace : IfExists::keep);
    if (e == FILE_EXISTS)
      error_ = "--record: " + quoted(path_) + " appeared during the recording; kept it";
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
