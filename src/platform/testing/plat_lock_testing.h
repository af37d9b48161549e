// Controls of the real backend's single-instance lock, used by the tests.
// Nothing in the game includes this header.
#pragma once

// Makes the lock's next flock fail with error, as a file system that cannot
// hold locks fails it (ENOLCK); 0 takes the control back.
void plat_lock_fail_next_flock(int error);
