#include "shell/stdout_channel.h"

#include <tcl.h>

#include <cerrno>
#include <cstdio>

namespace {

int close_stdio(ClientData, Tcl_Interp*) {
  fflush(stdout);
  return 0;
}

int input_stdio(ClientData, char*, int, int* error) {
  *error = EINVAL;
  return -1;
}

int output_stdio(ClientData, const char* buf, int size, int* error) {
  const size_t written = fwrite(buf, 1, static_cast<size_t>(size), stdout);
  if (written != static_cast<size_t>(size)) {
    *error = errno ? errno : EIO;
    return -1;
  }
  return size;
}

void watch_stdio(ClientData, int) {}

int handle_stdio(ClientData, int, ClientData*) { return TCL_ERROR; }

int flush_stdio(ClientData) { return fflush(stdout) == 0 ? 0 : errno; }

Tcl_ChannelType stdio_channel_type = {
    const_cast<char*>("stdio"),  // typeName
    TCL_CHANNEL_VERSION_5,
    close_stdio,
    input_stdio,
    output_stdio,
    nullptr,  // seek
    nullptr,  // set option
    nullptr,  // get option
    watch_stdio,
    handle_stdio,
    nullptr,  // close2
    nullptr,  // block mode
    flush_stdio,
    nullptr,  // handler
    nullptr,  // wide seek
    nullptr,  // thread action
    nullptr,  // truncate
};

}  // namespace

void route_tcl_stdout_through_stdio() {
  Tcl_Channel channel = Tcl_CreateChannel(&stdio_channel_type, "stdout", nullptr, TCL_WRITABLE);
  // The C library buffers; a second buffer in Tcl would reorder the lines again.
  Tcl_SetChannelOption(nullptr, channel, "-buffering", "none");
  Tcl_SetChannelOption(nullptr, channel, "-translation", "lf");
  Tcl_SetStdChannel(channel, TCL_STDOUT);
}
