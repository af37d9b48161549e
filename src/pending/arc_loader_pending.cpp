// Stand-in for the content loader: finds nothing.
#include "app/arc_loader.h"

void* arc_load_resource(int, int, u32* size_out, s32* allocated_out, void* buffer) {
    if (allocated_out != nullptr) *allocated_out = buffer == nullptr ? 1 : 0;
    if (size_out != nullptr) *size_out = 0;
    return nullptr;
}
