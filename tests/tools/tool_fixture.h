// Shared set-up of the tool tests: a view of -2..2 x -2..2 on a 500-pixel window, the three
// devices on distinct numbers so that the recording g2 tells them apart, and readers for the
// polyline and the pens that the recording shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "render/devices.h"
#include "render/geometry.h"
#include "run/monitor.h"
#include "run/params.h"
#include "run/sleep.h"
#include "run/state.h"
#include "tests/support/fake_g2.h"
#include "tests/support/test_params.h"

namespace tool_test {

constexpr int vd = 10, window = 11, eps = 12;

// EPS pens of the styles (the window pens differ only for the per-device styles).
constexpr int eps_pen_path = 21, eps_pen_flow = 22, eps_pen_zero = 7, eps_pen_non_finite = 19;
constexpr int window_pen_path = 9, window_pen_flow = 25;

struct XY {
    double x, y;
};

class ToolTest : public testing::Test {
protected:
    void SetUp() override {
        reset_state();
        fake_g2::reset();
        params = plain_params();  // flow_step 0.002, px_x = px_y = 0.008
        compute_geometry();
        plot_vd = vd;
        x11_dev = window;
        eps_dev = eps;
    }
    void TearDown() override {
        reset_state();
        fake_g2::reset();
    }

    // Sets the step: flow_step is grid_step / 100.
    static void set_step(float grid_step) {
        params.grid_step = grid_step;
        compute_geometry();
    }

    static void script(std::initializer_list<PointerSample> samples) {
        for (const PointerSample& s : samples) fake_g2::pointer_script.push_back(s);
    }
};

// The positions of the calls named `name` on plot_vd (their first two arguments).
inline std::vector<XY> points_of(const std::string& name) {
    std::vector<XY> out;
    for (const G2Call& c : fake_g2::log)
        if (c.name == name && c.dev == vd) out.push_back({c.args[0], c.args[1]});
    return out;
}

// The pen that was in force on `dev` when call number `index` of the log was made: the last
// g2_pen on that device or on plot_vd before it, or -1.
inline int pen_at(std::size_t index, int dev) {
    for (std::size_t i = index; i-- > 0;) {
        const G2Call& c = fake_g2::log[i];
        if (c.name == "g2_pen" && (c.dev == dev || c.dev == vd)) return static_cast<int>(c.args[0]);
    }
    return -1;
}

// Indexes in the log of the calls named `name`.
inline std::vector<std::size_t> indexes_of(const std::string& name) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < fake_g2::log.size(); ++i)
        if (fake_g2::log[i].name == name) out.push_back(i);
    return out;
}

// The names of the log in order, keeping only those listed.
inline std::string names_among(const std::vector<std::string>& keep) {
    std::string out;
    for (const G2Call& c : fake_g2::log)
        for (const std::string& k : keep)
            if (c.name == k) out += (out.empty() ? "" : " ") + c.name;
    return out;
}

// The text of the result label drawn last, or "" when none was drawn.
inline std::string label_text() {
    const auto strings = fake_g2::calls("g2_string");
    return strings.empty() ? "" : strings.back().text;
}

inline std::string format4(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(value));
    return text;
}

}  // namespace tool_test
