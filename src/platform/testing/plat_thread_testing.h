// What the threads of the platform layer are doing, for the tests.
// Nothing in the game includes this header.
#pragma once

// Threads started by plat_thread_start whose body has not returned yet.
int plat_threads_running();

// The local time as a fresh process reads it (neither fixed nor from the
// clock), and the calling thread's random state as a new thread's.
void plat_reset_thread_state();
