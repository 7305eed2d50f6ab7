#include "timing/library/liberty_loader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "io/mapped_file.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/library/ccs_thresholds.h"
#include "timing/library/ceff_thresholds.h"
#include "timing/library/liberty_parser.h"
#include "timing/library/timing_library.h"

int libloaded = 0;
std::vector<std::vector<std::string>> libfilenames;
unsigned long librarycompnum_liberty = 0;

namespace {

// The timing library mirrors libhash: whoever frees the cells frees it first.
struct clear_hook_registration {
  clear_hook_registration() {
    set_timinglibrary_clear_hook([] {
      clear_liberty_library_data();
    });
  }
} clearhookregistration;

// The text of one Liberty file for both passes: mapped when it is a regular file, read
// otherwise. No copy, no zero fill; released when the object goes.
class liberty_text {
 public:
  ~liberty_text() { release(); }
  // False after the error line when the file cannot be opened or read.
  bool open(const std::string& path) {
    release();
    const int fd = open_regular_file(path);
    if (fd < 0) {
      print_error("ERROR: Unable to Open File %s.\n", path.c_str());
      return false;
    }
    struct stat st;
    bool ok = fstat(fd, &st) == 0;
    if (ok && S_ISREG(st.st_mode) && st.st_size > 0) {
      void* p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) {
        madvise(p, size_t(st.st_size), MADV_SEQUENTIAL);
        map_ = static_cast<const char*>(p);
        size_ = size_t(st.st_size);
        ::close(fd);
        return true;
      }
    }
    // Not mappable (a pipe, an empty file): read it.
    char chunk[1 << 16];
    ssize_t n;
    while (ok && (n = ::read(fd, chunk, sizeof chunk)) != 0) {
      if (n < 0) {
        ok = false;
        break;
      }
      copy_.append(chunk, size_t(n));
    }
    ::close(fd);
    if (!ok) {
      print_error("ERROR: Unable to Read File %s.\n", path.c_str());
      copy_.clear();
      return false;
    }
    return true;
  }
  std::string_view view() const { return map_ ? std::string_view(map_, size_) : std::string_view(copy_); }

 private:
  void release() {
    if (map_) munmap(const_cast<char*>(map_), size_);
    map_ = nullptr;
    size_ = 0;
    std::string().swap(copy_);
  }
  const char* map_ = nullptr;
  size_t size_ = 0;
  std::string copy_;
};

// One pass of the grammar over a file's text. 1 on success, 0 when the load must fail.
int initialise_parser(std::string_view text, bool resetunits) {
  if (resetunits) init_lib_units();
  lib_parser_error = 0;
  liberty_parse_buffer(text);
  if (lib_parser_error) {
    print_warning("ERROR: Syntax Error(s) Encountered during Technology Library (.lib) Parsing.\n");
    return 0;
  }
  return 1;
}

bool fail_load(std::optional<libhash_table>& saved) {
  forget_pins_missing_from_lef();
  clear_liberty_library_data();
  if (saved) {
    library.libhash = std::move(*saved);
  } else if (lefloaded == 0 && library.libhash.built()) {
    library.libhash.clear();
  }
  libcornerscount = 0;
  libparserpass = 0;
  return false;
}

}  // namespace

void clear_liberty_library_data() {
  clear_timinghash();
  clear_tarctemplates_array();
  clear_current_vector_templates();
  clear_wireload_info();
  libcornerscount = 0;
  defaultwireloadindex = selectedwireloadindex = -1;
  libloaded = 0;
  // The names of a library that is not loaded must not be replayed.
  libfilenames.clear();
  // Nor its units: numbers typed in afterwards (clock periods, edges) are in the start-up units.
  init_lib_units();
}

int count_lib_cells(const char* path) {
  if (!path || !*path) {
    print_error("ERROR: Invalid File Path Specified!");
    return 0;
  }
  FILE* f = fopen_regular_file(path);
  if (!f) {
    print_error("ERROR: File %s Does NOT Exist!\n", path);
    return 0;
  }
  // Streamed: a word may run across two reads, so only its length and whether it still
  // spells "cell" are carried over.
  static const char word[] = "cell";
  int count = 0;
  size_t len = 0;
  bool match = true;
  std::vector<char> buf(size_t(1) << 20);
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), f)) > 0) {
    for (size_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '{' || c == '(' || c == '}' || c == ')') {
        if (len == 4 && match) ++count;
        len = 0;
        match = true;
        continue;
      }
      if (len >= 4 || c != word[len]) match = false;
      ++len;
    }
  }
  if (len == 4 && match) ++count;
  fclose(f);
  printf("Technology Library Cells Number: %d\n", count);
  return count;
}

bool load_liberty_library(const std::vector<std::vector<std::string>>& corners) {
  // Limits first, before anything is recorded or changed.
  if (corners.size() > size_t(MAXLIBCORNERS)) {
    print_error("ERROR: Too many LIB Corners Specified. Supported maximum is %d.\n", MAXLIBCORNERS);
    return false;
  }
  for (const auto& files : corners) {
    if (files.size() > size_t(MAXLIBFILESPERCORNER)) {
      print_error("ERROR: Too many LIB Files Specified for one Corner. Supported maximum is %d.\n",
                  MAXLIBFILESPERCORNER);
      return false;
    }
    for (const auto& f : files) {
      if (f.empty()) {
        print_error("ERROR: Empty LIB File Name Specified.\n");
        return false;
      }
      if (f.size() > MAXLIBFILENAMELENGTH) {
        print_error("ERROR: LIB File Name longer than %zu characters.\n", MAXLIBFILENAMELENGTH);
        return false;
      }
    }
  }
  libfilenames = corners;

  // A failed load leaves the cell table exactly as it was.
  std::optional<libhash_table> saved;
  if (library.libhash.built()) saved = library.libhash;
  const bool startedempty = !timinghash_exists();

  const int ncorners = int(corners.size());
  liberty_text text;
  for (int i = 0; i < ncorners; ++i) {
    const auto& files = corners[i];
    // A LEF load without cells (a technology file alone) leaves a table of no buckets; the
    // Liberty files size it then, as without LEF.
    if (library.librarycompnum() != 0) {
      incrementalparsing = 1;
    } else {
      unsigned long sum = 0;
      for (const auto& f : files) sum += unsigned(count_lib_cells(f.c_str()));
      librarycompnum_liberty = sum;
      incrementalparsing = 0;
      if (sum != 0) library.init_libhash(sum);
    }
    if (libcornerscount != 0) {
      allocate_corner(nullptr);
    } else {
      init_timinghash(library.librarycompnum());
      init_CCSthresholds(0);
    }
    const int nfiles = int(files.size());
    for (int j = 0; j < nfiles; ++j) {
      libparserfileindex = j;
      printf("Parsing file: %s (%d of %d) (%d of %d)\n", files[j].c_str(), j, nfiles, i, ncorners);
      if (!text.open(files[j])) return fail_load(saved);
      libparserpass = 1;
      if (!initialise_parser(text.view(), startedempty && i == 0 && j == 0)) return fail_load(saved);
      printf("Pass 1 complete.\n");
      libparserpass = 2;
      if (!initialise_parser(text.view(), false)) return fail_load(saved);
      printf("Pass 2 complete.\n");
    }
  }
  libparserpass = 0;
  report_pins_missing_from_lef();
  lib_override_effective_capacitance_default_voltage_thresholds();
  libloaded = 1;
  dump_libcorners();
  dump_lib_units();
  return true;
}
