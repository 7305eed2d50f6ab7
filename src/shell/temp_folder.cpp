#include "shell/temp_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <limits.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "shell/messages.h"

namespace {

std::string current;  // with its trailing "/"
std::atomic<bool> ready{false};
std::mutex making;

// What the removal needs, kept where a signal handler can read it without allocating: the
// folder this process made (no trailing "/"), and the process that made it, since a forked
// child that runs on without exec must leave its parent's folder alone.
char made[PATH_MAX] = "";
std::atomic<pid_t> made_by{0};
// Set when the user chose a folder inside the private one: removing it would remove theirs.
std::atomic<bool> holds_chosen{false};

void remove_at_exit() { remove_private_temp_folder(); }

std::string with_slash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The private folder under $TMPDIR (an absolute path, so that a change of working folder keeps
// it) or /tmp; on failure a WARNING, and a name that does not exist, so that writers fail and
// say so rather than write into a shared folder.
void make_private_folder() {
  namespace fs = std::filesystem;
  const char* base = getenv("TMPDIR");
  std::error_code ec;
  std::string parent = base && *base ? fs::absolute(base, ec).lexically_normal().string() : std::string("/tmp");
  if (parent.empty()) parent = "/tmp";
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  std::string name = (parent == "/" ? std::string() : parent) + "/talvo-XXXXXX";
  // mkdtemp makes the folder with mode 0700 whatever the umask.
  if (name.size() >= sizeof made || !mkdtemp(name.data())) {
    print_warning("WARNING: Directory %s produces System Error: %s!\n", name.c_str(),
                  strerror(name.size() >= sizeof made ? ENAMETOOLONG : errno));
    current = with_slash(name);
    return;
  }
  memcpy(made, name.c_str(), name.size() + 1);
  made_by = getpid();
  current = with_slash(name);
  // Processes that end through exit() (the unit tests, any exit of a library) clean up too;
  // the program's own ends call the removal themselves.
  std::atexit(remove_at_exit);
}

struct linux_dirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

// Removes what the folder open as `fd` holds, except an entry named `keep`; folders inside it
// are emptied and removed up to `depth` levels down. Links are removed, never followed.
void empty_folder(int fd, const char* keep, int depth) {
  alignas(8) char buffer[4096];
  // Entries removed while the folder is read may hide others from the same reading: read it
  // again until a reading removes nothing.
  for (bool removed = true; removed;) {
    removed = false;
    if (lseek(fd, 0, SEEK_SET) != 0) return;
    for (;;) {
      const long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (long at = 0; at < n;) {
        const linux_dirent64* entry = reinterpret_cast<const linux_dirent64*>(buffer + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (!strcmp(name, ".") || !strcmp(name, "..") || (keep && !strcmp(name, keep))) continue;
        if (unlinkat(fd, name, 0) == 0) {
          removed = true;
          continue;
        }
        if ((errno != EISDIR && errno != EPERM) || depth <= 0) continue;
        const int inner = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) continue;
        empty_folder(inner, nullptr, depth - 1);
        close(inner);
        if (unlinkat(fd, name, AT_REMOVEDIR) == 0) removed = true;
      }
    }
  }
}

// Whether the folder `folder` is the folder `inside` or lies in it. Names cannot tell: a link in
// $TMPDIR, or a link to the private folder, gives one folder two names. The folders themselves
// can: walk up from the real path of `folder` and compare each one by device and inode.
bool lies_in(const std::string& folder, const char* inside) {
  struct stat target {};
  if (!*inside || stat(inside, &target) != 0) return false;
  std::error_code ec;
  std::filesystem::path at = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
  if (ec) return false;
  for (;;) {
    struct stat st {};
    if (stat(at.c_str(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino) return true;
    if (!at.has_relative_path()) return false;
    at = at.parent_path();
  }
}

}  // namespace

const std::string& temp_output_directory() {
  if (!ready.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(making);
    if (!ready.load(std::memory_order_relaxed)) {
      make_private_folder();
      ready.store(true, std::memory_order_release);
    }
  }
  return current;
}

void choose_temp_output_directory(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string normal = fs::absolute(folder, ec).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  // The private folder given back, by whatever name, is the private folder again.
  struct stat chosen {}, own {};
  const bool is_private = made_by.load() != 0 && stat(normal.c_str(), &chosen) == 0 && stat(made, &own) == 0 &&
                          chosen.st_dev == own.st_dev && chosen.st_ino == own.st_ino;
  // Once the user's, always the user's: a later choice elsewhere leaves it in place.
  if (made_by.load() != 0 && !is_private && lies_in(normal, made)) holds_chosen = true;
  std::lock_guard<std::mutex> lock(making);
  current = with_slash(folder);
  ready.store(true, std::memory_order_release);
}

std::string private_temp_folder() { return made_by.load() != 0 ? with_slash(made) : std::string(); }

void remove_folder_tree(const char* folder, const char* keep) {
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  empty_folder(fd, keep, 8);
  close(fd);
  // A kept file keeps the folder: the removal then fails, as it should.
  rmdir(folder);
}

void remove_private_temp_folder(const char* keep) {
  if (made_by.load() == 0 || made_by.load() != getpid() || holds_chosen) return;
  remove_folder_tree(made, keep);
  if (access(made, F_OK) != 0) made_by = 0;
}
