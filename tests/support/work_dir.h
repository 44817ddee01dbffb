// A fresh working directory for one unit test: the program reads and writes its files
// relative to the working directory, so each test runs in its own and leaves no trace.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>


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
