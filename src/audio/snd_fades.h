// The BGM and sound-effect fades.
#pragma once

// Advances every running fade by one frame.
void snd_update_fades();
