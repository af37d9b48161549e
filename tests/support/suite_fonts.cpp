// The suite's own fonts: every test, and every program a test starts, sees only
// the font the golden frames were made with (tests/fonts/suite.conf), so the
// results do not depend on the fonts a machine has. Set before main, ahead of
// fontconfig's first use. The test of the font choice starts its program with
// a configuration of its own (kPreferDroidFontConfig).
#include <cstdlib>

#include "support/suite_fonts.h"

namespace {

[[maybe_unused]] const int g_suite_fonts = ::setenv("FONTCONFIG_FILE", kSuiteFontConfig, 1);

}  // namespace
