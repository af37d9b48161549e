// The start-up figure: with VELTRANE_STARTUP_REPORT set, the wall-clock time
// of the first presented frame goes to standard error once (the start-up
// script compares it with the moment it started the program).
#pragma once

namespace core {
void report_first_present();
}
