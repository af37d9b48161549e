// Drawing and presenting a frame.
#pragma once

// Draws every sprite and presents the frame.
void gfx_render_frame();
// Presents the last drawn frame again (repaint).
void gfx_present_again();
