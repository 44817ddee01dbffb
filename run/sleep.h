// The plotter's only timer: a sleep in microseconds, and the interval of the polling loops.
#pragma once

constexpr int poll_interval_us = 10000;  // one open attempt and one pointer sample per pass

// Suspends the process; the program links the real one (run/sleep.cpp), the unit tests a
// recording one.
void sleep_us(int microseconds);
