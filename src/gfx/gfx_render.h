// Drawing and presenting a frame.
#pragma once

// Draws every sprite and presents the frame.
void gfx_render_frame();
// The frame step's drawing: as gfx_render_frame, except that when nothing the
// drawing reads has changed since a frame whose drawing changed nothing, the
// last frame is presented again undrawn. True when the frame was drawn.
bool gfx_render_changed_frame();
// Presents the last drawn frame again (repaint).
void gfx_present_again();
