// Stand-in for the choice list's row glyphs: no row is shown.
#include "script/vm_choice_rows.h"

ChoiceRowGlyphs g_choice_rows[kChoiceRowsShown] = {};
