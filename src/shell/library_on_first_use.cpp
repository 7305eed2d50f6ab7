#include "shell/library_on_first_use.h"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include "shell/messages.h"

namespace {

// An object whose loading writes into its code (text relocations) holds pages that the file
// no longer gives back.
bool patches_its_code(const dl_phdr_info& info) {
  for (int k = 0; k < info.dlpi_phnum; ++k) {
    const ElfW(Phdr)& ph = info.dlpi_phdr[k];
    if (ph.p_type != PT_DYNAMIC) continue;
    for (auto* d = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + ph.p_vaddr); d->d_tag != DT_NULL; ++d)
      if (d->d_tag == DT_TEXTREL || (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_TEXTREL))) return true;
  }
  return false;
}

}  // namespace

loaded_objects loaded_objects::now() {
  loaded_objects o;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        static_cast<loaded_objects*>(data)->bases_.push_back(uintptr_t(info->dlpi_addr));
        return 0;
      },
      &o);
  std::sort(o.bases_.begin(), o.bases_.end());
  return o;
}

void loaded_objects::release_pages_of_new_objects() const {
  struct walk {
    const std::vector<uintptr_t>* known;
    std::vector<std::pair<uintptr_t, uintptr_t>> ranges;
  } w{&bases_, {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        walk& w = *static_cast<walk*>(data);
        if (std::binary_search(w.known->begin(), w.known->end(), uintptr_t(info->dlpi_addr))) return 0;
        if (patches_its_code(*info)) return 0;
        const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
        for (int k = 0; k < info->dlpi_phnum; ++k) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[k];
          // Written pages (data, relocated tables) are the process's own: only file pages go.
          if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W)) continue;
          // Whole pages of the segment only: a page it shares with a neighbour may hold the
          // neighbour's written data.
          const uintptr_t from = (info->dlpi_addr + ph.p_vaddr + page - 1) & ~(page - 1);
          const uintptr_t to = (info->dlpi_addr + ph.p_vaddr + ph.p_memsz) & ~(page - 1);
          if (to > from) w.ranges.emplace_back(from, to);
        }
        return 0;
      },
      &w);
  // After the walk, which reads the headers at the start of each object.
  for (const auto& r : w.ranges) madvise(reinterpret_cast<void*>(r.first), r.second - r.first, MADV_DONTNEED);
}

void LibraryOnFirstUse::report_missing() const {
  print_error("ERROR: Cannot use %s %s: %s.\n", what_, soname_, why_.c_str());
}
