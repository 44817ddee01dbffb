// The random sample generator: L'Ecuyer's combined generator with a Bays-Durham shuffle,
// giving single-precision values in (0, 1) for random sampling of the field.
#pragma once

#include <array>
#include <cstdint>

// The generator's process-wide state; written only by uniform_random (and reset_random_state).
struct RandomState {
    int32_t first;                  // state of the first congruential generator
    int32_t second;                 // state of the second congruential generator
    int32_t last_output;            // previous shuffled output; picks the next table entry
    std::array<int32_t, 32> table;  // shuffle table, entries 1..32 at indices 0..31
};
extern RandomState random_state;

// Returns the next value in (0, 0.9999999] and leaves the first state in `seed`; a seed whose
// magnitude differs from the first state restarts the sequence from that magnitude.
float uniform_random(int32_t& seed);

// Fills `seed` with 4 bytes of /dev/urandom, or from the clock when the device cannot be read.
void seed_from_urandom(int32_t& seed);

// Back to the all-zero state of process start.
void reset_random_state();
