// Damaged Liberty files: whatever the damage, a load either succeeds or fails cleanly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "netlist/tables/library_tables.h"
#include "timing/library/liberty_loader.h"
#include "timing/library/timing_library.h"
#include "../../test_files.h"

namespace {

TEST(LibertyMutations, DamagedFilesLoadOrFailCleanly) {
  const std::string data = std::string(TALVO_SOURCE_DIR) + "/tests/data/";
  const std::string bases[] = {read_file(data + "liberty/ccs_small.lib"),
                               read_file(data + "osu/osu018_stdcells.lib").substr(0, 40000)};
  const char alphabet[] = "(){}[];:,\"\\ \n/*-.0123456789eEabcHLxyz_!&|";
  const ScratchDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string file = dir.file("m.lib"), out = dir.file("o.lib");
  std::mt19937 rng(20261214);  // fixed: the same damage on every run

  fflush(stdout);
  FILE* saved = fdopen(dup(fileno(stdout)), "w");
  ASSERT_NE(freopen("/dev/null", "w", stdout), nullptr);
  int loaded = 0, failed = 0;
  for (int it = 0; it < 400; ++it) {
    std::string t = bases[it % 2];
    for (int e = 1 + int(rng() % 6); e > 0; --e) {
      const size_t pos = rng() % t.size();
      const char c = alphabet[rng() % (sizeof alphabet - 1)];
      switch (rng() % 3) {
        case 0: t.erase(pos, 1 + rng() % 20); break;
        case 1: t.insert(pos, 1, c); break;
        default: t[pos] = c; break;
      }
    }
    std::ofstream(file) << t;
    if (load_liberty_library({{file}})) {
      ++loaded;
      EXPECT_EQ(libloaded, 1);
      EXPECT_EQ(write_timinghash_to_file(out.c_str(), 0), 0);
      dump_timingstructures(stdout);
    } else {
      ++failed;
      EXPECT_EQ(libloaded, 0);
      EXPECT_FALSE(timinghash_exists());
      EXPECT_FALSE(library.libhash.built());
    }
    clear_liberty_library_data();
    library.clear();
  }
  fflush(stdout);
  dup2(fileno(saved), fileno(stdout));
  fclose(saved);
  EXPECT_GT(loaded, 0);
  EXPECT_GT(failed, 0);
}

}  // namespace
