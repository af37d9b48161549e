// The picture gallery: its built-in table and the seen marks.
#pragma once

#include <array>

#include "plat_types.h"

constexpr int kGalleryEntryCount = 232;

// Built-in, fixed: the picture each gallery entry shows, in display order.
extern const std::array<s32, kGalleryEntryCount> g_gallery_pictures;
extern const int g_gallery_count;

// Sets the seen bit of every entry that shows this picture.
void ui_mark_gallery_seen(int picture);
