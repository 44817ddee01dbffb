// zquiver.eps when it cannot be written as asked, seen from outside: a link or a directory in
// its place, a file that cannot be replaced, a directory that takes no new file, a full disk.
// Each picture that is not saved is reported in one line, nothing is written through a link,
// and a stop then ends with its own status and says so.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "run/exit_status.h"
#include "tests/support/e2e_fixture.h"
#include "tests/support/locked_dir.h"

namespace {

using namespace e2e;

const std::string stopped_unsaved = "zquiver: stopped, but zquiver.eps could not be written completely";

int not_saved_lines(const Plotter& zq) {
    int n = 0;
    for (const std::string& line : stderr_lines(zq))
        if (line.find("this picture is not saved") != std::string::npos) ++n;
    return n;
}

// Waits until the program has reported `count` pictures as not saved.
bool wait_not_saved(const Plotter& zq, int count) {
    if (wait_until([&] { return not_saved_lines(zq) >= count; }) && not_saved_lines(zq) == count) return true;
    ADD_FAILURE() << "expected " << count << " pictures reported as not saved:\n" << stderr_text(zq);
    return false;
}

// Two pictures of different window sizes, so that each one visibly replaces the other.
ParamSet picture(int which) {
    ParamSet p = default_params();
    p.window_height = which == 0 ? 400 : 300;
    return p;
}

// Files the program left in its working directory besides the EPS file and `expected`.
std::vector<std::string> stray_files(const Plotter& zq, const std::vector<std::string>& expected) {
    std::vector<std::string> stray;
    for (const auto& entry : std::filesystem::directory_iterator(zq.dir)) {
        const std::string name = entry.path().filename();
        if (name != "zquiver.eps" && std::find(expected.begin(), expected.end(), name) == expected.end())
            stray.push_back(name);
    }
    return stray;
}

bool set_immutable(const std::string& path, bool on) {
    const int fd = open(path.c_str(), O_RDONLY);
    int flags = 0;
    bool ok = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) close(fd);
    return ok;
}

TEST(EpsFile, WhatStandsInItsPlaceIsLeftAloneAndEachPictureIsReportedOnce) {
    const struct {
        const char* id;
        bool (*make)(const Plotter&);  // false: this machine cannot make it
        void (*undo)(const Plotter&);
        const char* said;
    } rows[] = {
        {"a symbolic link to another file",
         [](const Plotter& zq) {
             std::ofstream(zq.root + "/precious") << "keep me";
             return symlink("../precious", eps_path(zq).c_str()) == 0;
         },
         [](const Plotter&) {}, "zquiver.eps is a symbolic link"},
        {"a directory", [](const Plotter& zq) { return mkdir(eps_path(zq).c_str(), 0755) == 0; },
         [](const Plotter&) {}, "zquiver.eps is a directory"},
        {"an immutable file",
         [](const Plotter& zq) {
             std::ofstream(eps_path(zq)) << "an older picture";
             return set_immutable(eps_path(zq), true);
         },
         [](const Plotter& zq) { set_immutable(eps_path(zq), false); }, "zquiver.eps cannot be replaced"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        Plotter zq;
        bool made = false;
        zq.prepare = [&](Plotter& p) { return (made = row.make(p)), true; };
        ASSERT_TRUE(start_plotter(zq));
        if (!made) {
            std::printf("[ skipped  ] %s: cannot be made here\n", row.id);
            continue;
        }
        for (int which = 0; which < 2; ++which) {
            ASSERT_TRUE(send_params(zq, picture(which)));
            WindowInfo w;
            ASSERT_TRUE(wait_window_size(w, picture(which).window_height, picture(which).window_height))
                << "the window is drawn all the same";
            ASSERT_TRUE(wait_not_saved(zq, which + 1));
        }
        ASSERT_TRUE(stop_plotter(zq));
        row.undo(zq);
        EXPECT_EQ(zq.exit_status, exit_not_saved);
        const std::vector<std::string> lines = stderr_lines(zq);
        ASSERT_EQ(lines.size(), 3u) << stderr_text(zq);
        EXPECT_EQ(lines[0].rfind("zquiver: " + std::string(row.said), 0), 0u) << lines[0];
        EXPECT_EQ(lines[1], lines[0]);
        EXPECT_EQ(lines[2], stopped_unsaved);
        EXPECT_EQ(stray_files(zq, {}), std::vector<std::string>{}) << "no temporary file left behind";
        if (file_exists(zq.root + "/precious")) {
            EXPECT_EQ(read_file(zq.root + "/precious"), "keep me");
        }
    }
}

TEST(EpsFile, ADirectoryThatTakesNoNewFile) {
    Plotter zq;
    std::unique_ptr<LockedDir> lock;
    zq.prepare = [&](Plotter& p) {
        std::ofstream(params_path(p)) << format_params(picture(0));
        lock = std::make_unique<LockedDir>(p.dir);
        return true;
    };
    ASSERT_TRUE(start_plotter(zq));
    if (!lock->ok()) GTEST_SKIP() << "cannot make a directory refuse new files here";
    ASSERT_TRUE(wait_not_saved(zq, 1));
    WindowInfo w;
    EXPECT_TRUE(wait_window_size(w, 400, 400)) << "the window is drawn all the same";
    lock.reset();
    ASSERT_TRUE(stop_plotter(zq));
    EXPECT_EQ(zq.exit_status, exit_not_saved);
    const std::vector<std::string> lines = stderr_lines(zq);
    ASSERT_EQ(lines.size(), 3u) << stderr_text(zq);
    EXPECT_NE(lines[0].find("cannot delete"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("zquiver.eps cannot be created"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], stopped_unsaved);
    EXPECT_FALSE(file_exists(eps_path(zq)));
}

// A small tmpfs mounted on the program's working directory, in a mount namespace of this test
// process's own, so that nothing of it can outlive the test. Detached on destruction.
struct SmallFileSystem {
    std::string path;
    bool mounted = false;

    bool mount_on(const std::string& dir) {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
        mounted = mount("zq-e2e", dir.c_str(), "tmpfs", 0, "size=1m,mode=0755") == 0;
        path = dir;
        return mounted;
    }
    // Fills it with a file of this name, leaving `free_pages` pages free.
    bool fill(const std::string& name, int free_pages) {
        struct statvfs fs;
        if (statvfs(path.c_str(), &fs) != 0) return false;
        const long long bytes = (static_cast<long long>(fs.f_bavail) - free_pages) * fs.f_frsize;
        std::ofstream f(path + "/" + name, std::ios::binary);
        const std::string block(4096, 'x');
        for (long long written = 0; written < bytes; written += block.size()) f << block;
        return f.good();
    }
    ~SmallFileSystem() {
        if (mounted) umount2(path.c_str(), MNT_DETACH);
    }
};

TEST(EpsFile, AFullDiskIsReportedAndAPictureCutShortIsNeverCompleted) {
    Plotter zq;
    SmallFileSystem disk;  // detached before the plotter's directory is removed
    zq.prepare = [&](Plotter& p) { return disk.mount_on(p.dir), true; };
    ASSERT_TRUE(start_plotter(zq));
    if (!disk.mounted) GTEST_SKIP() << "cannot mount a small file system here (it needs root)";
    // Room for a parameter file, not for the picture: 1681 arrows make about 150 KB of EPS.
    // The picture cut short then fills the rest, so a second page is kept for the second file.
    ASSERT_TRUE(disk.fill("filler", 4));
    ASSERT_TRUE(disk.fill("spare", 2));
    ParamSet dense = default_params();
    dense.grid_step = 0.1f;
    ASSERT_TRUE(send_params(zq, dense));
    ASSERT_TRUE(wait_not_saved(zq, 1));
    ASSERT_EQ(std::remove((disk.path + "/spare").c_str()), 0);
    ASSERT_TRUE(send_params(zq, dense));
    ASSERT_TRUE(wait_not_saved(zq, 2));
    EXPECT_NE(stderr_text(zq).find("zquiver.eps cannot be written (No space left on device)"), std::string::npos)
        << stderr_text(zq);

    // Space again: the picture cut short must not be completed by the stop.
    ASSERT_EQ(std::remove((disk.path + "/filler").c_str()), 0);
    ASSERT_TRUE(stop_plotter(zq));
    EXPECT_EQ(zq.exit_status, exit_not_saved);
    const std::vector<std::string> lines = stderr_lines(zq);
    ASSERT_EQ(lines.size(), 3u) << stderr_text(zq);
    EXPECT_EQ(lines[2], stopped_unsaved);
    const EpsFile eps = read_eps(eps_path(zq));
    EXPECT_TRUE(eps.found);
    EXPECT_FALSE(eps.complete) << "a file missing its middle got a trailer";
    EXPECT_LE(read_file(eps_path(zq)).size(), 4u * 4096) << "no more than the disk held";
}

}  // namespace
