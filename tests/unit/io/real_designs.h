// Real designs for the tests: the project's compressed copy of aes_core, and the shared
// "big" EPFL netlist on the OSU 0.18 um cells when the shared data are present.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../../common/shared_data.h"
#include "../test_files.h"

// The project's compressed copy of aes_core, unpacked once per test process; empty when it
// could not be unpacked.
inline std::string aes_core_netlist() {
  static const UnpackedGzip netlist(TALVO_SOURCE_DIR "/tests/data/tau2015/aes_core.v.gz", "aes_core.v");
  return netlist.path;
}

// The shared big_osu018.v (217,717 cells), or empty when absent.
inline std::string big_osu018_netlist() {
  const std::string path = shared_data_dir() + "/epfl/big_osu018.v";
  return access(path.c_str(), R_OK) == 0 ? path : "";
}
