// The random sample generator: L'Ecuyer's combined multiplicative congruential generator
// (moduli 2147483563 and 2147483399, each stepped by Schrage's method so that no
// intermediate leaves 32 bits) behind a 32-entry Bays-Durham shuffle table.
//
// The caller's seed variable doubles as a handle on the running sequence: after every call
// it holds the first generator's state, so passing it back continues the sequence, and any
// other value restarts the generator from that value's magnitude.
#include "field/random.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "run/state.h"

namespace {

constexpr int32_t m1 = 2147483563, a1 = 40014, q1 = 53668, r1 = 12211;
constexpr int32_t m2 = 2147483399, a2 = 40692, q2 = 52774, r2 = 3791;
static_assert(q1 == m1 / a1 && r1 == m1 % a1 && q2 == m2 / a2 && r2 == m2 % a2);

constexpr int table_size = 32;
constexpr int warm_up_steps = table_size + 8;
constexpr int32_t index_divisor = 1 + (m1 - 1) / table_size;  // 67108862
constexpr int32_t output_range = m1 - 1;                      // outputs are 1..2147483562
static_assert(index_divisor == 67108862);
static_assert(std::tuple_size_v<decltype(RandomState::table)> == table_size);

// 2^-31 rounded up to the next single-precision value, and the largest value handed out.
constexpr float scale = 4.6566134e-10f;
constexpr float upper_bound = 0.9999999f;
static_assert(std::bit_cast<uint32_t>(scale) == 0x30000001u);
static_assert(std::bit_cast<uint32_t>(upper_bound) == 0x3f7ffffeu);

// Schrage's steps, a * s mod m. For any 32-bit s, |k| <= 40692 and |s - k q| < q, so both
// products stay below 2^31 and the sum cannot overflow; negative inputs (only -2^31 reaches
// here) come out in range after the one correction.
int32_t step1(int32_t s) {
    const int32_t k = s / q1;
    s = a1 * (s - k * q1) - r1 * k;
    if (s < 0) s += m1;
    return s;
}

int32_t step2(int32_t s) {
    const int32_t k = s / q2;
    s = a2 * (s - k * q2) - r2 * k;
    if (s < 0) s += m2;
    return s;
}

// |seed| in two's complement: -2^31 has no positive counterpart and stays -2^31, which the
// steps accept. Done in unsigned arithmetic so that it is defined.
int32_t magnitude(int32_t seed) {
    if (seed >= 0) return seed;
    return static_cast<int32_t>(0u - static_cast<uint32_t>(seed));
}

// Some 32 bits when the device gives none: the wall clock's nanoseconds and seconds and the
// process id, spread over the word so that two processes started in the same second differ.
uint32_t fallback_seed() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    uint32_t h = static_cast<uint32_t>(now.tv_nsec);
    h ^= static_cast<uint32_t>(now.tv_sec) * 2654435761u;
    h ^= static_cast<uint32_t>(getpid()) << 16;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return h;
}

}  // namespace

float uniform_random(int32_t& seed) {
    RandomState& g = random_state;
    if (seed == 0) seed = 1;
    const int32_t a = magnitude(seed);
    if (a != g.first) {
        g.second = a;
        int32_t t = a;
        for (int j = warm_up_steps; j >= 1; --j) {
            t = step1(t);
            if (j <= table_size) g.table[j - 1] = t;
        }
        g.first = t;
        g.last_output = g.table[0];
    }
    g.first = step1(g.first);
    g.second = step2(g.second);
    // last_output is 0..2147483562 here, so j is 1..32.
    const int32_t j = 1 + g.last_output / index_divisor;
    g.last_output = g.table[j - 1] - g.second;
    g.table[j - 1] = g.first;
    if (g.last_output < 1) g.last_output += output_range;
    seed = g.first;

    float r = static_cast<float>(g.last_output) * scale;
    if (r > upper_bound || std::isnan(r)) r = upper_bound;
    return r;
}

void seed_from_urandom(int32_t& seed) {
    unsigned char bytes[4];
    ssize_t got = -1;
    const int fd = open(random_device, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        got = read(fd, bytes, sizeof bytes);
        close(fd);
    }
    if (got == static_cast<ssize_t>(sizeof bytes)) {
        std::memcpy(&seed, bytes, sizeof seed);  // the machine's byte order
        return;
    }
    // The device is missing or short: random sampling only needs some seed, not a good one.
    const uint32_t h = fallback_seed();
    std::memcpy(&seed, &h, sizeof seed);
}

void reset_random_state() { random_state = {}; }
