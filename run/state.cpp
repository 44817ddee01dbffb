// The process-wide records, with their values at process start.
#include "run/state.h"

#include "render/eps_file.h"
#include "run/monitor.h"
#include "run/requests.h"

namespace {

// Shared by the initial value and reset_state, so a test that points random_device elsewhere gets
// the real device back.
constexpr const char* urandom = "/dev/urandom";

}  // namespace

ParamSet params{};
std::FILE* params_handle = nullptr;
PlotGeometry geometry{};
PointerState pointer{};
int plot_vd = 0;
int x11_dev = 0;
int eps_dev = 0;
bool devices_open = false;
RandomState random_state{};
const char* random_device = urandom;
float path_integral_value = 0.0f;
float flow_integral_value = 0.0f;

void reset_state() {
    params = {};
    // Closed here because try_open_params counts any non-null handle as found, and would otherwise
    // skip opening the next test's file.
    if (params_handle != nullptr) std::fclose(params_handle);
    params_handle = nullptr;
    geometry = {};
    pointer = {};
    reset_monitor();
    // Called without an argument, so new work gets the default grace of file_grace_ms.
    reset_requests();
    plot_vd = x11_dev = eps_dev = 0;
    devices_open = false;
    reset_eps_picture();
    reset_random_state();
    random_device = urandom;
    path_integral_value = 0.0f;
    flow_integral_value = 0.0f;
}
