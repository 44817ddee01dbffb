// The function catalogue and the representations: z = x + iy in, one FieldSample out.
//
// Everything here is single precision, and the order of every operation is fixed, because
// the classification of a sample (zero, non-finite, regular) turns on the last bits of the
// result: a square that overflows makes a finite w non-finite, a square that underflows
// makes a non-zero w a zero. For the same reason the complex product and quotient are
// written out below rather than taken from std::complex, whose operators add recovery rules
// for infinities (the product) or scale the operands (the quotient). std::complex<float>
// serves only as a carrier for the C library's principal-branch csqrtf, clogf, cexpf, csinf
// and ccosf, to which libstdc++ forwards std::sqrt, std::log, std::exp, std::sin and std::cos
// of a complex<float>.
//
// Start reading at eval_field, at the bottom.
#include "field/field.h"

#include <cmath>
#include <complex>
#include <cstdint>

#include "run/state.h"

// Without the C99 complex functions libstdc++ would use its own generic formulas, whose
// results differ from the C library's in the last bits and at the branch cuts.
#if !defined(_GLIBCXX_USE_C99_COMPLEX) || !_GLIBCXX_USE_C99_COMPLEX
#error "std::complex<float> must forward to the C library's csqrtf, clogf, cexpf, csinf and ccosf"
#endif

namespace {

struct Complex {
    float re;
    float im;
};

// (pr qr - pi qi) + i (pr qi + pi qr), with no special treatment of infinities or NaN.
Complex mul(Complex p, Complex q) { return {p.re * q.re - p.im * q.im, p.re * q.im + p.im * q.re}; }

// Smith's quotient p / d, the branch chosen on the divisor. A NaN part makes the comparison
// unordered and takes the second branch; so does a zero divisor, which yields 0/0 = NaN.
// No scaling and no special cases: the classification reports whatever comes out.
Complex quotient(Complex p, Complex d) {
    if (std::fabs(d.im) > std::fabs(d.re)) {
        const float r = d.re / d.im;
        const float t = d.im + d.re * r;
        return {(p.re * r + p.im) / t, (p.im * r - p.re) / t};
    }
    const float r = d.im / d.re;
    const float t = d.re + d.im * r;
    return {(p.re + p.im * r) / t, (p.im - p.re * r) / t};
}

// z^n for every 32-bit n, by repeated squaring. z^0 is 1 even at z = 0; a negative n raises
// the reciprocal 1/z, so z = 0 then gives NaN. The magnitude of n is taken in unsigned
// arithmetic, where INT32_MIN has one (2^31). The result starts from the first power of the
// base that is needed rather than from 1, so that no product by 1 + 0i can turn an infinite
// part into 0 * inf = NaN or flip the sign of a zero part.
Complex int_power(Complex z, int32_t n) {
    if (n == 0) return {1.0f, 0.0f};
    uint32_t k = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    Complex base = n < 0 ? quotient({1.0f, 0.0f}, z) : z;
    bool started = false;
    Complex result{1.0f, 0.0f};
    for (;;) {
        if (k & 1u) {
            result = started ? mul(result, base) : base;
            started = true;
        }
        k >>= 1;
        if (k == 0) return result;
        base = mul(base, base);
    }
}

// The C library's functions, through the std::complex<float> carrier.
Complex c_sqrt(Complex z) {
    const std::complex<float> r = std::sqrt(std::complex<float>(z.re, z.im));
    return {r.real(), r.imag()};
}
Complex c_log(Complex z) {
    const std::complex<float> r = std::log(std::complex<float>(z.re, z.im));
    return {r.real(), r.imag()};
}
Complex c_exp(Complex z) {
    const std::complex<float> r = std::exp(std::complex<float>(z.re, z.im));
    return {r.real(), r.imag()};
}
Complex c_sin(Complex z) {
    const std::complex<float> r = std::sin(std::complex<float>(z.re, z.im));
    return {r.real(), r.imag()};
}
Complex c_cos(Complex z) {
    const std::complex<float> r = std::cos(std::complex<float>(z.re, z.im));
    return {r.real(), r.imag()};
}

Complex sub(Complex p, Complex q) { return {p.re - q.re, p.im - q.im}; }

// w = f(z) for the function in force; an unknown function_id is 0 everywhere.
Complex catalogue(Complex z) {
    const Complex a{params.coef_a.re, params.coef_a.im};
    const Complex b{params.coef_b.re, params.coef_b.im};
    const int32_t n = params.power_n;
    switch (params.function_id) {
        case 1: return mul(a, int_power(z, n));
        case 2: return mul(a, c_exp(mul(b, z)));
        case 3: return mul(a, c_sin(mul(b, z)));
        case 4: return mul(a, c_cos(mul(b, z)));
        case 5: return mul(a, c_sqrt(z));
        case 6: return mul(a, c_log({z.re + params.shift.re, z.im + params.shift.im}));
        case 7: return quotient(a, sub(int_power(z, n), b));
        case 8: return mul(a, c_sqrt(sub(int_power(z, n), b)));
        case 9: return quotient(a, c_sqrt(sub(int_power(z, n), b)));
        case 10: return mul(a, c_exp(quotient(b, int_power(z, n))));
        case 11: return quotient(a, c_sin(quotient(b, int_power(z, n))));
        default: return {0.0f, 0.0f};
    }
}

}  // namespace

FieldSample eval_field(float x, float y) {
    const Complex w = catalogue({x, y});
    const float wr = w.re, wi = w.im;

    // The modulus in single precision, squares first: their overflow or underflow decides
    // the status of values whose parts are themselves finite and non-zero.
    const float m = std::sqrt(wr * wr + wi * wi);
    if (std::isinf(wr) || std::isinf(wi) || std::isnan(wr) || std::isnan(wi) || std::isinf(m) || std::isnan(m))
        return {0.0f, 0.0f, 0.0f, status_non_finite};
    if ((wr == 0.0f && wi == 0.0f) || m == 0.0f) return {0.0f, 0.0f, 0.0f, status_zero};

    // Representations 3-5 draw the directions of 0-2 at the fixed length Re A; the product
    // with Re A comes first, then the division by the modulus.
    const float ar = params.coef_a.re;
    switch (params.representation) {
        case 0: return {wr, wi, m, status_regular};
        case 1: return {wr, -wi, m, status_regular};
        case 2: return {wi, wr, m, status_regular};
        case 3: return {(ar * wr) / m, (ar * wi) / m, ar, status_regular};
        case 4: return {(ar * wr) / m, -((ar * wi) / m), ar, status_regular};
        case 5: return {(ar * wi) / m, (ar * wr) / m, ar, status_regular};
        // An unknown representation defines no vector: the sample stays regular (the field
        // has a finite, non-zero value here) but has length 0, so it is drawn as a point,
        // just like a regular sample of representation 3 with Re A = 0.
        default: return {0.0f, 0.0f, 0.0f, status_regular};
    }
}
