// Which file systems count as a CD-ROM drive for the start-up check.
#include "plat_window.h"

bool plat_filesystem_is_cdrom(unsigned long magic) {
    constexpr unsigned long kIso9660 = 0x9660;
    constexpr unsigned long kUdf = 0x15013346;
    return magic == kIso9660 || magic == kUdf;
}
