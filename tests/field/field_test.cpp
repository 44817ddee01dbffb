// eval_field: the classification boundaries and representations on exact values, and every
// catalogue function against an independent double-precision evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>

#include "field/field.h"
#include "run/state.h"

namespace {

class FieldEval : public testing::Test {
protected:
    void SetUp() override { reset_state(); }
    void TearDown() override { reset_state(); }

    static void set(int32_t function, ComplexParam a, ComplexParam b, ComplexParam s, int32_t n,
                    int32_t representation) {
        params.function_id = function;
        params.coef_a = a;
        params.coef_b = b;
        params.shift = s;
        params.power_n = n;
        params.representation = representation;
    }
};

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr int32_t int_min = std::numeric_limits<int32_t>::min();
constexpr int32_t int_max = std::numeric_limits<int32_t>::max();

struct EdgeRow {
    const char* id;
    int32_t function;
    ComplexParam a, b, s;
    int32_t n;
    int32_t representation;
    float x, y;
    int32_t status;
    float u, v, magnitude;
    float tolerance;  // 0: the values must come out exactly
};

TEST_F(FieldEval, EdgeCases) {
    const EdgeRow rows[] = {
        // Function 1, A = 2, n = 1 at z = 3 + 4i: w = 6 + 8i, |w| = 10, in every representation.
        {"rep 0 draws w", 1, {2, 0}, {}, {}, 1, 0, 3, 4, status_regular, 6, 8, 10, 0},
        {"rep 1 draws the conjugate", 1, {2, 0}, {}, {}, 1, 1, 3, 4, status_regular, 6, -8, 10, 0},
        {"rep 2 swaps the parts", 1, {2, 0}, {}, {}, 1, 2, 3, 4, status_regular, 8, 6, 10, 0},
        {"rep 3 unit direction times Re A", 1, {2, 0}, {}, {}, 1, 3, 3, 4, status_regular, 1.2f, 1.6f, 2, 0},
        {"rep 4 conjugate direction", 1, {2, 0}, {}, {}, 1, 4, 3, 4, status_regular, 1.2f, -1.6f, 2, 0},
        {"rep 5 swapped direction", 1, {2, 0}, {}, {}, 1, 5, 3, 4, status_regular, 1.6f, 1.2f, 2, 0},
        // w = (2 + 3i)(3 + 4i) = -6 + 17i: Im A turns the arrow, its length stays Re A = 2.
        {"Im A turns but does not lengthen", 1, {2, 3}, {}, {}, 1, 3, 3, 4, status_regular, -0.66564024f,
         1.88598067f, 2, 1e-6f},
        {"rep 3 with Re A = 0 is a regular point", 1, {0, 1}, {}, {}, 1, 3, 3, 4, status_regular, 0, 0, 0, 0},

        // z^0 = 1 everywhere, z = 0 included.
        {"n = 0 at z = 0 gives A", 1, {2, -1}, {}, {}, 0, 0, 0, 0, status_regular, 2, -1, std::sqrt(5.0f), 0},
        {"n = 0 elsewhere gives A", 1, {2, -1}, {}, {}, 0, 0, 5, -7, status_regular, 2, -1, std::sqrt(5.0f), 0},
        {"n = 0 with A = 0 is zero", 1, {0, 0}, {}, {}, 0, 0, 5, -7, status_zero, 0, 0, 0, 0},
        // The squares decide: finite parts whose squares overflow, non-zero parts whose squares underflow.
        {"square overflows: non-finite", 1, {1e20f, 0}, {}, {}, 0, 0, 1, 1, status_non_finite, 0, 0, 0, 0},
        {"squares underflow: zero", 1, {1e-24f, 0}, {}, {}, 0, 0, 1, 1, status_zero, 0, 0, 0, 0},
        {"squares underflow, both parts", 1, {1e-24f, -1e-24f}, {}, {}, 0, 0, 1, 1, status_zero, 0, 0, 0, 0},
        // Integer powers at the ends of the 32-bit range.
        {"n < 0 at z = 0", 1, {1, 0}, {}, {}, -1, 0, 0, 0, status_non_finite, 0, 0, 0, 0},
        {"n = INT32_MIN at z = 0", 1, {1, 0}, {}, {}, int_min, 0, 0, 0, status_non_finite, 0, 0, 0, 0},
        {"i^INT32_MIN = 1", 1, {2, 0}, {}, {}, int_min, 0, 0, 1, status_regular, 2, 0, 2, 0},
        {"i^INT32_MAX = -i", 1, {2, 0}, {}, {}, int_max, 0, 0, 1, status_regular, 0, -2, 2, 0},
        {"2^200 overflows", 1, {1, 0}, {}, {}, 200, 0, 2, 0, status_non_finite, 0, 0, 0, 0},
        {"2^-200 underflows to zero", 1, {1, 0}, {}, {}, -200, 0, 2, 0, status_zero, 0, 0, 0, 0},

        {"sqrt 0 is zero", 5, {1, 0}, {}, {}, 0, 0, 0, 0, status_zero, 0, 0, 0, 0},
        // On the cut the sign of the zero imaginary part picks the side, as in the C library.
        {"sqrt on the cut from above", 5, {1, 0}, {}, {}, 0, 0, -4, 0.0f, status_regular, 0, 2, 2, 0},
        {"sqrt on the cut from below", 5, {1, 0}, {}, {}, 0, 0, -4, -0.0f, status_regular, 0, -2, 2, 0},
        {"log 0 at z = -S", 6, {1, 0}, {}, {1.5f, -2}, 0, 0, -1.5f, 2, status_non_finite, 0, 0, 0, 0},
        {"zero divisor of function 7", 7, {1, 0}, {1, 0}, {}, 1, 0, 1, 0, status_non_finite, 0, 0, 0, 0},
        {"function 10 at z = 0", 10, {1, 0}, {1, 1}, {}, 2, 0, 0, 0, status_non_finite, 0, 0, 0, 0},
        {"function 11 at z = 0", 11, {1, 0}, {1, 1}, {}, 1, 0, 0, 0, status_non_finite, 0, 0, 0, 0},

        {"function 0 is zero everywhere", 0, {2, 1}, {1, 1}, {1, 1}, 1, 0, 3, 4, status_zero, 0, 0, 0, 0},
        {"function 12 is zero everywhere", 12, {2, 1}, {1, 1}, {1, 1}, 1, 0, 3, 4, status_zero, 0, 0, 0, 0},
        {"function -1 is zero everywhere", -1, {2, 1}, {1, 1}, {1, 1}, 1, 0, 3, 4, status_zero, 0, 0, 0, 0},

        // An unknown representation is a regular point of length 0; other statuses are unaffected.
        {"rep 6 is a regular point", 1, {2, 0}, {}, {}, 1, 6, 3, 4, status_regular, 0, 0, 0, 0},
        {"rep -1 is a regular point", 1, {2, 0}, {}, {}, 1, -1, 3, 4, status_regular, 0, 0, 0, 0},
        {"rep INT32_MIN is a regular point", 1, {2, 0}, {}, {}, 1, int_min, 3, 4, status_regular, 0, 0, 0, 0},
        {"rep 6 at a pole is non-finite", 1, {2, 0}, {}, {}, -1, 6, 0, 0, status_non_finite, 0, 0, 0, 0},
        {"rep 6 at a zero is zero", 5, {2, 0}, {}, {}, 0, 6, 0, 0, status_zero, 0, 0, 0, 0},
    };
    for (const EdgeRow& row : rows) {
        SCOPED_TRACE(row.id);
        set(row.function, row.a, row.b, row.s, row.n, row.representation);
        const FieldSample got = eval_field(row.x, row.y);
        EXPECT_EQ(got.status, row.status);
        EXPECT_NEAR(got.u, row.u, row.tolerance);
        EXPECT_NEAR(got.v, row.v, row.tolerance);
        EXPECT_NEAR(got.magnitude, row.magnitude, row.tolerance);
    }
}

// Huge Re A in the unit representations: the product with Re A comes before the division by
// |w|, so it overflows although the true quotient would be below Re A. The sample stays regular.
TEST_F(FieldEval, UnitRepresentationFormsTheProductFirst) {
    set(1, {1e30f, 0}, {}, {}, -1, 3);
    const FieldSample got = eval_field(1e15f, 0);  // w = A / z = 1e15, Re A * w = 1e45
    EXPECT_EQ(got.status, status_regular);
    EXPECT_EQ(got.u, inf);
    EXPECT_EQ(got.magnitude, 1e30f);
}

// Independent reference: std::complex<double> throughout, z^n through polar form.
std::complex<double> reference(const ParamSet& p, double x, double y) {
    using C = std::complex<double>;
    const C z(x, y), a(p.coef_a.re, p.coef_a.im), b(p.coef_b.re, p.coef_b.im), s(p.shift.re, p.shift.im);
    const C zn = std::polar(std::pow(std::abs(z), p.power_n), p.power_n * std::arg(z));
    switch (p.function_id) {
        case 1: return a * zn;
        case 2: return a * std::exp(b * z);
        case 3: return a * std::sin(b * z);
        case 4: return a * std::cos(b * z);
        case 5: return a * std::sqrt(z);
        case 6: return a * std::log(z + s);
        case 7: return a / (zn - b);
        case 8: return a * std::sqrt(zn - b);
        case 9: return a / std::sqrt(zn - b);
        case 10: return a * std::exp(b / zn);
        case 11: return a / std::sin(b / zn);
        default: return 0;
    }
}

struct Point {
    int32_t function;
    ComplexParam a, b, s;
    int32_t n;
    float x, y;
};

// Points in every quadrant, away from the cuts but on both of their sides, with divisors of
// both shapes (|Im d| above and below |Re d|), so that a wrong branch, a swapped part or a
// mixed-up Smith formula shows as an error of order 1.
TEST_F(FieldEval, AgreesWithDoublePrecision) {
    const Point points[] = {
        {1, {1.5f, -0.5f}, {}, {}, 3, 0.7f, -1.2f},
        {1, {1.5f, -0.5f}, {}, {}, -2, -1.3f, 0.4f},
        {1, {1.5f, -0.5f}, {}, {}, 7, 0.9f, 0.8f},
        {1, {1.5f, -0.5f}, {}, {}, -5, 0.3f, -0.6f},
        {2, {0.8f, 0.3f}, {0.5f, -1.5f}, {}, 0, 1.2f, 0.7f},
        {2, {0.8f, 0.3f}, {0.5f, -1.5f}, {}, 0, -2.0f, 3.1f},
        {2, {0.8f, 0.3f}, {-1.0f, 0.25f}, {}, 0, 0.4f, -2.2f},
        {3, {1.0f, -2.0f}, {0.7f, 0.4f}, {}, 0, 1.5f, -0.8f},
        {3, {1.0f, -2.0f}, {0.7f, 0.4f}, {}, 0, -2.4f, 1.1f},
        {3, {1.0f, -2.0f}, {2.0f, 0.0f}, {}, 0, 0.3f, 0.2f},
        {4, {1.0f, -2.0f}, {0.7f, 0.4f}, {}, 0, 1.5f, -0.8f},
        {4, {1.0f, -2.0f}, {0.7f, 0.4f}, {}, 0, -2.4f, 1.1f},
        {4, {1.0f, -2.0f}, {2.0f, 0.0f}, {}, 0, 0.3f, 0.2f},
        {5, {1.0f, 0.5f}, {}, {}, 0, -3.0f, -4.0f},
        {5, {1.0f, 0.5f}, {}, {}, 0, -3.0f, 4.0f},
        {5, {1.0f, 0.5f}, {}, {}, 0, 2.0f, -0.5f},
        {5, {1.0f, 0.5f}, {}, {}, 0, 0.01f, 5.0f},
        {6, {0.5f, 1.0f}, {}, {0.5f, -0.25f}, 0, -2.0f, -0.75f},
        {6, {0.5f, 1.0f}, {}, {0.5f, -0.25f}, 0, -2.0f, 1.25f},
        {6, {0.5f, 1.0f}, {}, {0.5f, -0.25f}, 0, 3.0f, 2.0f},
        {7, {2.0f, 1.0f}, {1.0f, 0.5f}, {}, 2, 0.3f, 1.1f},
        {7, {2.0f, 1.0f}, {0.2f, -1.0f}, {}, 1, 0.5f, 0.8f},
        {7, {2.0f, 1.0f}, {1.0f, 0.5f}, {}, -3, 1.1f, -0.4f},
        {8, {1.0f, 1.0f}, {2.0f, -1.0f}, {}, 2, 0.4f, 0.3f},
        {8, {1.0f, 1.0f}, {2.0f, -1.0f}, {}, 2, 1.2f, -1.5f},
        {8, {1.0f, 1.0f}, {2.0f, -1.0f}, {}, 3, 0.8f, 1.3f},
        {9, {1.0f, 1.0f}, {2.0f, -1.0f}, {}, 2, 0.4f, 0.3f},
        {9, {1.0f, 1.0f}, {2.0f, -1.0f}, {}, 2, 1.2f, -1.5f},
        {9, {1.0f, 1.0f}, {2.0f, -1.0f}, {}, 2, 2.0f, -0.3f},
        {10, {0.6f, -0.2f}, {1.0f, 2.0f}, {}, 2, 1.5f, 0.5f},
        {10, {0.6f, -0.2f}, {1.0f, 2.0f}, {}, 2, -0.9f, 1.4f},
        {10, {0.6f, -0.2f}, {1.0f, 2.0f}, {}, -1, 0.5f, 0.3f},
        {11, {1.0f, 0.3f}, {0.5f, -0.7f}, {}, 1, 1.2f, -0.4f},
        {11, {1.0f, 0.3f}, {0.5f, -0.7f}, {}, 3, 0.9f, 0.6f},
        {11, {1.0f, 0.3f}, {0.5f, -0.7f}, {}, -2, 0.6f, 0.5f},
    };
    for (const Point& p : points) {
        set(p.function, p.a, p.b, p.s, p.n, 0);
        SCOPED_TRACE(testing::Message() << "function " << p.function << " n " << p.n << " at " << p.x << ", " << p.y);
        const std::complex<double> want = reference(params, p.x, p.y);
        const FieldSample got = eval_field(p.x, p.y);
        ASSERT_EQ(got.status, status_regular);
        const double error = std::abs(std::complex<double>(got.u, got.v) - want) / std::abs(want);
        EXPECT_LT(error, 1e-5) << "want " << want << ", got (" << got.u << "," << got.v << ")";
        EXPECT_NEAR(got.magnitude, std::abs(want), 1e-5 * std::abs(want));
    }
}

}  // namespace
