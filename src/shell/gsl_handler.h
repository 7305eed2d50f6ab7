// GSL's default error handler aborts the process (on a singular matrix, a failed allocation, a
// domain error): code that reads GSL's statuses itself holds this guard while it calls GSL.
#pragma once

#include "shell/gsl_library.h"

class GslHandlerOff {
 public:
  GslHandlerOff() : previous_(gsl_library::set_error_handler_off()) {}
  GslHandlerOff(const GslHandlerOff&) = delete;
  GslHandlerOff& operator=(const GslHandlerOff&) = delete;
  ~GslHandlerOff() { gsl_library::set_error_handler(previous_); }

 private:
  gsl_error_handler_t* previous_;
};
