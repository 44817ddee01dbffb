// Placeholder: the generator is being written.
#include "field/random.h"
RandomState random_state{};
float uniform_random(int32_t&) { return 0.5f; }
void seed_from_urandom(int32_t& seed) { seed = 1; }
void reset_random_state() { random_state = {}; }
