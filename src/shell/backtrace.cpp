#include "shell/backtrace.h"

#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/temp_folder.h"

// "backtrace-<pid>.temp" into `out`, with no allocation.
static void backtrace_base_name(char (&out)[48]) {
  static const char head[] = "backtrace-", tail[] = ".temp";
  char digits[24];
  int n = 0;
  unsigned long id = static_cast<unsigned long>(processid);
  do {
    digits[n++] = char('0' + id % 10);
    id /= 10;
  } while (id != 0);
  size_t at = 0;
  for (const char* c = head; *c; ++c) out[at++] = *c;
  while (n > 0) out[at++] = digits[--n];
  for (const char* c = tail; *c; ++c) out[at++] = *c;
  out[at] = '\0';
}

std::string backtrace_file_name() {
  char name[48];
  backtrace_base_name(name);
  return temp_output_directory() + name;
}

void remove_temp_files_but_backtrace() {
  char name[48];
  backtrace_base_name(name);
  remove_private_temp_folder(name);
}

namespace {

constexpr int kFrames = 10;

bool read_at(int fd, void* to, size_t n, off_t at) {
  char* p = static_cast<char*>(to);
  while (n > 0) {
    const ssize_t got = pread(fd, p, n, at);
    if (got <= 0) return false;
    p += got, n -= size_t(got), at += got;
  }
  return true;
}

// The program exports only the symbols the window module takes from it, so the dynamic symbols
// name few of its frames. The full symbol table stays in the program file: the function that holds
// `offset` (from the program's load address) is looked up there, with plain reads into fixed
// buffers, as the report comes when memory is exhausted or the heap damaged. False when the file
// has no symbol table (a stripped program) or no function holds the offset.
bool program_function(uintptr_t offset, char* name, size_t size, uintptr_t& start) {
  const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool found = false;
  ElfW(Ehdr) eh;
  if (read_at(fd, &eh, sizeof eh, 0) && std::memcmp(eh.e_ident, ELFMAG, SELFMAG) == 0 &&
      eh.e_shentsize == sizeof(ElfW(Shdr))) {
    ElfW(Shdr) symtab{}, strtab{};
    bool have = false;
    for (unsigned i = 0; i < eh.e_shnum && !have; ++i) {
      ElfW(Shdr) sh;
      if (!read_at(fd, &sh, sizeof sh, off_t(eh.e_shoff + i * sizeof sh))) break;
      if (sh.sh_type != SHT_SYMTAB || sh.sh_entsize != sizeof(ElfW(Sym))) continue;
      have = read_at(fd, &strtab, sizeof strtab, off_t(eh.e_shoff + sh.sh_link * sizeof sh));
      symtab = sh;
    }
    ElfW(Sym) best{};
    static ElfW(Sym) chunk[512];
    const size_t count = have ? symtab.sh_size / sizeof(ElfW(Sym)) : 0;
    for (size_t first = 0; first < count; first += 512) {
      const size_t n = count - first < 512 ? count - first : 512;
      if (!read_at(fd, chunk, n * sizeof(ElfW(Sym)), off_t(symtab.sh_offset + first * sizeof(ElfW(Sym))))) break;
      for (size_t k = 0; k < n; ++k) {
        const ElfW(Sym)& y = chunk[k];
        if (ELF64_ST_TYPE(y.st_info) != STT_FUNC || y.st_shndx == SHN_UNDEF || y.st_value > offset) continue;
        if (offset < y.st_value + (y.st_size ? y.st_size : 1) && (!found || y.st_value > best.st_value)) {
          best = y;
          found = true;
        }
      }
    }
    if (found) {
      // The name ends at its nul; the last names of the table may end within fewer bytes.
      const ssize_t got = pread(fd, name, size - 1, off_t(strtab.sh_offset + best.st_name));
      found = got > 0;
      name[found ? size_t(got) : 0] = '\0';
      start = best.st_value;
    }
  }
  close(fd);
  return found && name[0] != '\0';
}

// Each frame as the C library's backtrace_symbols writes it, "file(symbol+0xoffset) [address]",
// the program's own frames named from its symbol table where the dynamic symbols do not.
void name_program_frames(void* const* frames, int n, char** symbols, char (&lines)[kFrames][512]) {
  Dl_info self;
  if (!symbols || !dladdr(reinterpret_cast<void*>(&dump_backtrace), &self)) return;
  for (int i = 0; i < n; ++i) {
    Dl_info at;
    if (!dladdr(frames[i], &at) || at.dli_sname || at.dli_fbase != self.dli_fbase) continue;
    const uintptr_t offset = reinterpret_cast<uintptr_t>(frames[i]) - reinterpret_cast<uintptr_t>(at.dli_fbase);
    char name[400];
    uintptr_t start = 0;
    if (!program_function(offset, name, sizeof name, start)) continue;
    snprintf(lines[i], sizeof lines[i], "%s(%s+0x%lx) [%p]", at.dli_fname ? at.dli_fname : "",
             name, static_cast<unsigned long>(offset - start), frames[i]);
    symbols[i] = lines[i];
  }
}

void write_frames(FILE* f, char** symbols, int frames) {
  fprint_divider_line(f);
  fprintf(f, "DEBUG: Obtained %zd Stack Frames\n", static_cast<ssize_t>(frames));
  for (int i = 0; i < frames; ++i)
    fprintf(f, "DEBUG: %zd : %s\n", static_cast<ssize_t>(i), symbols ? symbols[i] : "?");
  fprint_divider_line(f);
}

}  // namespace

void dump_backtrace() {
  printf("DEBUG: Attempting to generate Stack Backtrace:\n");
  void* frames[kFrames];
  const int n = backtrace(frames, kFrames);
  char** symbols = backtrace_symbols(frames, n);
  // The array backtrace_symbols gave is one block with its texts: its entries are pointed at
  // these lines instead, and the block is freed whole as before.
  static char lines[kFrames][512];
  name_program_frames(frames, n, symbols, lines);
  write_frames(stdout, symbols, n);
  const std::string name = backtrace_file_name();
  if (FILE* f = fopen(name.c_str(), "w")) {
    write_frames(f, symbols, n);
    fclose(f);
    print_info("INFO: Wrote Stack Backtrace to %s.\n", name.c_str());
  }
  fflush(stdout);
  free(symbols);
}
