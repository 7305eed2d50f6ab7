// A file's bytes for a reader that scans them front to back: mapped when the file is a regular
// file, read whole otherwise (a pipe, an empty file).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Appends everything left to read from `fd` to `out`; false on a read error.
bool read_all(int fd, std::string& out);

class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // False when the file cannot be opened or read (a directory included).
  bool open(const std::string& path);
  std::string_view text() const { return map_ ? std::string_view(map_, size_) : std::string_view(copy_); }

 private:
  char* map_ = nullptr;
  size_t size_ = 0;
  std::string copy_;
};
