#include "io/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shell/messages.h"

MappedFile::~MappedFile() {
  if (map_) munmap(map_, size_);
}

bool MappedFile::open(const std::string& path) {
  const int fd = open_regular_file(path);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  bool ok = true;
  if (st.st_size > 0) {
    void* m = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (m != MAP_FAILED) {
      map_ = static_cast<char*>(m);
      size_ = size_t(st.st_size);
      madvise(map_, size_, MADV_SEQUENTIAL);
    }
  }
  if (!map_) ok = read_all(fd, copy_);
  ::close(fd);
  return ok;
}

bool read_all(int fd, std::string& out) {
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(chunk, size_t(n));
  }
}

int open_regular_file(const std::string& path) {
  // Not blocking: opening a pipe that no one writes would wait for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    print_error("ERROR: %s is not a regular file.\n", path.c_str());
    errno = EINVAL;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool check_regular_file(const std::string& path) {
  const int fd = open_regular_file(path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

FILE* fopen_regular_file(const std::string& path) {
  const int fd = open_regular_file(path);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "r");
  if (!f) ::close(fd);
  return f;
}

bool read_regular_file(const std::string& path, std::string& out) {
  const int fd = open_regular_file(path);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(out.size() + size_t(st.st_size));
  const bool ok = read_all(fd, out);
  ::close(fd);
  return ok;
}
