// The random sample generator: L'Ecuyer's combined generator with a Bays-Durham shuffle,
// giving single-precision values in (0, 1) for random sampling of the field.
#pragma once

#include <array>
#include <cstdint>

// The generator's state (the record random_state, run/state.h), all zero at process start;
// written only by uniform_random and reset_random_state (tests also set it directly to reach
// the extreme outputs).
struct RandomState {
    int32_t first;                  // state of the first congruential generator
    int32_t second;                 // state of the second congruential generator
    int32_t last_output;            // previous shuffled output; picks the next table entry
    std::array<int32_t, 32> table;  // shuffle table, entries 1..32 at indices 0..31
};

// Returns the next value in (0, 0.9999999] and leaves the first state in `seed`; a seed whose
// magnitude differs from the first state restarts the sequence from that magnitude.
float uniform_random(int32_t& seed);

// Fills `seed` with 4 bytes of random_device in the machine's byte order. When the device
// cannot be opened or yields fewer than 4 bytes, the seed is mixed from the wall clock's
// nanoseconds and the process id instead; random sampling needs only some 32-bit seed.
void seed_from_urandom(int32_t& seed);

// Back to the all-zero state of process start.
void reset_random_state();
