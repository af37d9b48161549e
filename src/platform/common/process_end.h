// How the program ends when it is not asked through its window (not part of
// the platform interface): the end signals and a lost display.
#pragma once

namespace core {

// Installs the handlers of SIGTERM, SIGINT and SIGHUP (once).
void install_end_signals();
// A write past the file-size limit then fails as a short write (EFBIG)
// instead of ending the process with SIGXFSZ.
void ignore_file_size_signal();
// A write to a closed connection (the X server gone, a peer that hung up) then
// fails with EPIPE and is seen where it is made, as a lost display or a lost
// peer, instead of ending the process with SIGPIPE.
void ignore_broken_pipe_signal();
// A descriptor that becomes readable, and stays so, once an end signal came.
int end_signal_fd();
// Writes the one diagnostic line, runs the display-lost handler and ends the
// process with exit code 1 (never returns; callable from any thread, once).
[[noreturn]] void end_for_lost_display(const char* what);

}  // namespace core
