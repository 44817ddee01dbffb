// A fresh working directory for one unit test: the program reads and writes its files
// relative to the working directory, so each test runs in its own and leaves no trace.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "run/param_file.h"

class WorkDir {
public:
    WorkDir() {
        char pattern[] = "/tmp/zquiver-unit-XXXXXX";
        path_ = mkdtemp(pattern);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~WorkDir() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    const std::string& path() const { return path_; }

    static void write(const std::string& name, const std::string& text) {
        std::FILE* f = std::fopen(name.c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    static bool exists(const std::string& name) { return std::filesystem::exists(name); }

private:
    std::string path_;
    std::filesystem::path previous_;
};

// A drawable parameter set: w = A z on -2..2 x -2..2, axes only, window 500 x 500.
inline ParamSet plain_params() {
    ParamSet p{};
    p.keep_running = 1;
    p.function_id = 1;
    p.coef_a = {1, 0};
    p.power_n = 1;
    p.x_min = p.y_min = -2;
    p.x_max = p.y_max = 2;
    p.sampling_mode = 0;
    p.grid_step = 0.5f;
    p.dot_radius = 0.05f;
    p.screen_width = 1280;
    p.window_height = 500;
    return p;
}
