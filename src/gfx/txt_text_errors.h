// Diagnostics of bad texts: whose text it is and where it stands, its bad bytes
// gathered over one layout, and one line per place in a run.
#pragma once

#include "plat_types.h"

// Who shows a text; with the script and `at` (and `detail`) it says where the
// text is, so the same place laid out again is recognised.
enum TextOwner : u8 {
    TEXT_UNPLACED,          // no known place: the text is recognised by its bytes
    TEXT_NAME,              // a name unit's text; at = where it starts in the script
    TEXT_MESSAGE,           // a message unit's text; at = where it starts
    TEXT_FULLSCREEN,        // a full-screen page's text; at = where it starts
    TEXT_CHOICE,            // a choice-add command's text; at = where it starts
    TEXT_LISTED_CHOICE,     // a choice of a list; at = the list, detail = slot << 16 | choice id
    TEXT_RESTORED_NAME,     // the name of a restored page; at = its message id
    TEXT_RESTORED_MESSAGE,  // the message of a restored page; at = its message id
};

struct TextPlace {
    u8 owner = TEXT_UNPLACED;  // TextOwner
    u16 script = 0;            // script entry number
    u32 at = 0;                // byte offset in the script, or the owner's id (see TextOwner)
    u32 detail = 0;
};

bool operator==(const TextPlace& a, const TextPlace& b);

// Names the text that the next layout (or line count) takes and where it
// stands, for its diagnostic line, e.g. "script 3, the message at 1204". Both
// hold for that one text.
void txt_name_next_text(const TextPlace& place, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The name given to the text being laid out ("a text" when none was given).
const char* txt_text_owner();

// True the first time a report of this kind is asked for this place in this
// run, so a place laid out again (a scrolled list, a rebuild, the backlog) is
// not reported again. An unplaced text is recognised by its bytes.
bool txt_first_report(const TextPlace& place, const char* text, int length, char kind);
// The same text is also reached as `also` (a restored page, a listed choice):
// what has been reported for `place` counts as reported for `also`. The place
// keeps one `also` (the latest) in its own entry of the table of told places.
void txt_link_text_places(const TextPlace& place, const TextPlace& also);
// Forgets every place reported; at the start of a run.
void txt_forget_reported_texts();

// Used by the layouts around one text: bad bytes are gathered between begin and
// end and said in one "MojiCodeError" line at the end. Nested texts (the line
// count inside a layout reads the same bytes again) gather nothing.
void txt_begin_text(const char* text, int length);
// count bytes from byte at of the text are no character and were skipped.
void txt_bad_text_bytes(int at, int count);
void txt_end_text();
