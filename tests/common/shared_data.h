// Where the large real designs are: TALVO_SHARED_DATA from the environment, else the build's
// unpacked copy of the repository's data/ (build/data).
#pragma once

#include <cstdlib>
#include <string>

inline std::string shared_data_dir() {
  if (const char* env = std::getenv("TALVO_SHARED_DATA")) return env;
  return TALVO_SHARED_DATA_DEFAULT;
}
