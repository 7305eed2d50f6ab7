// A file's bytes for a reader that scans them front to back: mapped, or read whole when it is
// empty or cannot be mapped. Only regular files are read.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// Appends everything left to read from `fd` to `out`; false on a read error.
bool read_all(int fd, std::string& out);

// Every reader's way in: a regular file opened for reading (close-on-exec). -1 (errno set) when
// it cannot be opened; a folder, a device or a pipe, whose reading would block or never end,
// gives -1 after "ERROR: %s is not a regular file." naming the path.
int open_regular_file(const std::string& path);
// The same for a reader of a stdio stream ("r" mode); null as above.
FILE* fopen_regular_file(const std::string& path);
// True when open_regular_file would open it (for a reader that must be handed the path).
bool check_regular_file(const std::string& path);
// The whole of a regular file appended to `out`; false as above or on a read error.
bool read_regular_file(const std::string& path, std::string& out);

class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // False when the file cannot be opened or read, or is no regular file (open_regular_file).
  bool open(const std::string& path);
  std::string_view text() const { return map_ ? std::string_view(map_, size_) : std::string_view(copy_); }

 private:
  char* map_ = nullptr;
  size_t size_ = 0;
  std::string copy_;
};
