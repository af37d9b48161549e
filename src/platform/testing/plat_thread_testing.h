// What the threads of the platform layer are doing, for the tests.
// Nothing in the game includes this header.
#pragma once

// Threads started by plat_thread_start whose body has not returned yet.
int plat_threads_running();
