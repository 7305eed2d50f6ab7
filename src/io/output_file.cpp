#include "io/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "shell/messages.h"

namespace {

std::atomic<unsigned> tempcount{0};

// A new file beside `target`, made by this process alone (O_EXCL): -1 when the folder takes none.
int create_temp_beside(const std::string& target, std::string& temp) {
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = dir + "." + base + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(tempcount++);
    // 0666 less the umask, as a plain fopen would give.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& path) {
  discard();
  path_ = path;
  target_ = path;
  temp_.clear();
  finished_ = failed_ = false;
  struct stat st;
  const bool exists = stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  struct stat lst;
  // A device, a pipe or a dangling link is written through: replacing it would remove what the
  // user pointed at.
  if ((exists && !S_ISREG(st.st_mode)) || (!exists && lstat(path.c_str(), &lst) == 0)) {
    f_ = fopen(path.c_str(), "w");
    return f_ != nullptr;
  }
  if (exists) {
    // The rename replaces the file a link points to, not the link.
    if (char* real = realpath(path.c_str(), nullptr)) {
      target_ = real;
      free(real);
    }
  }
  int fd = create_temp_beside(target_, temp_);
  if (fd < 0) {
    temp_.clear();
    // A writable file in a folder that takes no new file can still be rewritten in place.
    if (!exists) return false;
    f_ = fopen(path.c_str(), "w");
    return f_ != nullptr;
  }
  // The file keeps its permissions.
  if (exists) fchmod(fd, st.st_mode & 07777);
  f_ = fdopen(fd, "w");
  if (!f_) {
    const int e = errno;
    ::close(fd);
    unlink(temp_.c_str());
    temp_.clear();
    errno = e;
    return false;
  }
  return true;
}

bool OutputFile::finish(const char* kind) {
  if (finished_) return !failed_;
  finished_ = true;
  if (!f_) {
    failed_ = true;
  } else {
    const bool written = fflush(f_) == 0 && ferror(f_) == 0;
    const bool closed = fclose(f_) == 0;
    f_ = nullptr;
    failed_ = !written || !closed;
  }
  if (failed_) {
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
    print_error("ERROR: Unable to write the %s file %s.\n", kind, path_.c_str());
  }
  return !failed_;
}

bool OutputFile::commit(const char* kind) {
  if (!finish(kind)) return false;
  if (temp_.empty()) return true;
  if (rename(temp_.c_str(), target_.c_str()) != 0) {
    unlink(temp_.c_str());
    temp_.clear();
    failed_ = true;
    print_error("ERROR: Unable to write the %s file %s.\n", kind, path_.c_str());
    return false;
  }
  temp_.clear();
  return true;
}

void OutputFile::discard() {
  if (f_) fclose(f_);
  f_ = nullptr;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
}
