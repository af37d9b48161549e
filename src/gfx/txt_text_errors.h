// Diagnostics of bad texts: whose text it is, its bad bytes gathered over one
// layout, and one line per text in a run.
#pragma once

#include "plat_types.h"

// Names the text that the next layout (or line count) takes, for its diagnostic
// line, e.g. "script 3, the message at 1204". The name holds for that one text.
void txt_name_next_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The name given to the text being laid out ("a text" when none was given).
const char* txt_text_owner();

// True the first time a report of this kind is asked for these text bytes in
// this run, so a text laid out again (a scrolled list, a rebuild, the backlog)
// is not reported again.
bool txt_first_report(const char* text, int length, char kind);

// Used by the layouts around one text: bad bytes are gathered between begin and
// end and said in one "MojiCodeError" line at the end. Nested texts (the line
// count inside a layout reads the same bytes again) gather nothing.
void txt_begin_text(const char* text, int length);
// count bytes from byte at of the text are no character and were skipped.
void txt_bad_text_bytes(int at, int count);
void txt_end_text();
