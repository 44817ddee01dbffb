// The real sleep; the unit tests link a recording one instead.
#include <time.h>

#include <cerrno>

#include "run/ending.h"
#include "run/sleep.h"

// A stop signal cuts the sleep short, so that the program ends without waiting it out.
void sleep_us(int microseconds) {
    timespec left{microseconds / 1000000, static_cast<long>(microseconds % 1000000) * 1000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR && stop_signal() == 0) {
    }
}
