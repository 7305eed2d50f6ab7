// The memory account of the display list: its records and the names they own.
#include <mutex>

#include "placement/displaylist/drawbuffer.h"
#include "shell/memory_accounts.h"

namespace {

void drawbuffer_bytes(int, MemoryParts& parts) {
  std::lock_guard<std::mutex> lock(g__drawbuffermutex_lock);
  if (!drawbuffer) return;
  size_t bytes = sizeof(*drawbuffer) + drawbuffer->capacity() * sizeof(drawbuffer_record);
  for (const drawbuffer_record& r : *drawbuffer) bytes += owned_bytes(r.name);
  parts.add("records", bytes);
}

[[maybe_unused]] const bool registered = add_memory_account(50, "display list", drawbuffer_bytes);

}  // namespace
