// Where the large shared real designs are: TALVO_SHARED_DATA from the environment, else the
// directory found at configure time (empty when there is none).
#pragma once

#include <cstdlib>
#include <string>

inline std::string shared_data_dir() {
  if (const char* env = std::getenv("TALVO_SHARED_DATA")) return env;
  return TALVO_SHARED_DATA_DEFAULT;
}
