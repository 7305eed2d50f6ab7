// Real designs for the tests: the project's compressed copy of aes_core, and the shared
// "big" EPFL netlist on the OSU 0.18 um cells when the shared data are present.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../../common/shared_data.h"

// aes_core unpacked once per test process into a file of its own (ctest runs the cases as
// parallel processes) and removed when the process ends; empty when it could not be unpacked.
inline std::string aes_core_netlist() {
  struct UnpackedNetlist {
    std::string path;
    UnpackedNetlist() {
      const std::string out = ::testing::TempDir() + "talvo_aes_core_" + std::to_string(getpid()) + ".v";
      const std::string cmd = "gzip -dc '" TALVO_SOURCE_DIR "/tests/data/tau2015/aes_core.v.gz' > '" + out + "'";
      if (std::system(cmd.c_str()) == 0) path = out;
    }
    ~UnpackedNetlist() {
      if (!path.empty()) std::remove(path.c_str());
    }
  };
  static const UnpackedNetlist netlist;
  return netlist.path;
}

// The shared big_osu018.v (217,717 cells), or empty when absent.
inline std::string big_osu018_netlist() {
  const std::string path = shared_data_dir() + "/epfl/big_osu018.v";
  return access(path.c_str(), R_OK) == 0 ? path : "";
}
