// The real sleep; the unit tests link a recording one instead.
#include <time.h>

#include <cerrno>

#include "run/sleep.h"

void sleep_us(int microseconds) {
    timespec left{microseconds / 1000000, static_cast<long>(microseconds % 1000000) * 1000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
