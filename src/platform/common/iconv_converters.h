// The character-set converters the platform opens through iconv, kept loaded
// for the program's life.
#pragma once

namespace core {

// Opens one descriptor of every conversion the platform uses (CP932 with
// UTF-8 and UTF-32, EUC-JP to UTF-32) the first time any thread asks, and
// never closes them. The C library loads a converter's module at its first
// open and may unload it at any later close, on whichever thread that close
// runs; with every module held open it is loaded once and never unloaded, so
// no thread frees what another loaded. Call before any iconv_open.
void keep_iconv_converters_loaded();

}  // namespace core
