// The content loader's per-run state put back to a first start's values.
#include "content/arc_run_state.h"

#include "content/arc_content_table.h"

namespace {
constexpr const char* kResetNames[] = {"g_tables_loaded"};
constexpr ResetContentsEntry kResetContents[] = {{"g_tables", arc_content_tables_are_empty}};
constexpr ProcessStateEntry kProcessNames[] = {
    {"g_tables_mutex", "a lock: it holds nothing between its uses"},
};
}  // namespace

void arc_reset_run_state() { arc_reset_content_table(); }

SubsystemState arc_run_state() { return {"arc", arc_reset_run_state, kResetNames, kProcessNames, kResetContents}; }
