// Preloaded into fishtank by the window's tests: shmget refuses segments of
// more than FISHTANK_TEST_SHM_MAX bytes, as a low kernel.shmmax would, in
// this one process and not in the X server or anything else on the machine.
#include <dlfcn.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstdlib>

extern "C" int shmget(key_t key, size_t size, int flags) {
  using Shmget = int (*)(key_t, size_t, int);
  static const auto real = reinterpret_cast<Shmget>(dlsym(RTLD_NEXT, "shmget"));
  const char* most = std::getenv("FISHTANK_TEST_SHM_MAX");
  if (real == nullptr || (most != nullptr && size > std::strtoull(most, nullptr, 10))) {
    errno = EINVAL;
    return -1;
  }
  return real(key, size, flags);
}
