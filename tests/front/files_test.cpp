// The files a front-end keeps in the plotter's directory, and the processes it starts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "front/export.h"
#include "front/files.h"
#include "front/lock.h"
#include "front/plotter.h"
#include "front/presets.h"
#include "front/state.h"
#include "run/exit_status.h"
#include "tests/front/dir_fixture.h"

namespace {

namespace fs = std::filesystem;

using FrontFiles = DirFixture;

TEST_F(FrontFiles, AtomicWriteReplacesTheFileAndLeavesNothingElse) {
    ASSERT_EQ(write_atomically(path(params_file_name), "first\n"), "");
    ASSERT_EQ(write_atomically(path(params_file_name), "second\n"), "");
    EXPECT_EQ(read(params_file_name), "second\n");
    EXPECT_EQ(names(), std::set<std::string>{params_file_name}) << "no temporary file is left behind";

    const std::string missing = dir + "/no-such-dir/" + params_file_name;
    const std::string why = write_atomically(missing, "x\n");
    EXPECT_NE(why.find("cannot create a file next to " + missing), std::string::npos) << why;
    EXPECT_EQ(names(), std::set<std::string>{params_file_name});
}

TEST_F(FrontFiles, ConsumedWhenTheWrittenFileIsGoneOrReplaced) {
    ASSERT_EQ(write_atomically(path(params_file_name), "1\n"), "");
    const FileIdentity written = identity_of(path(params_file_name));
    ASSERT_TRUE(written.exists);
    EXPECT_FALSE(consumed(path(params_file_name), written));
    EXPECT_FALSE(wait_for(30, [&] { return consumed(path(params_file_name), written); }));

    // Another front-end's file under the same name is not ours: ours was taken.
    ASSERT_EQ(write_atomically(path(params_file_name), "1\n"), "");
    EXPECT_TRUE(consumed(path(params_file_name), written));

    const FileIdentity second = identity_of(path(params_file_name));
    ASSERT_EQ(unlink(path(params_file_name).c_str()), 0);
    EXPECT_TRUE(wait_for(0, [&] { return consumed(path(params_file_name), second); })) << "looks once even with no time";
}

TEST_F(FrontFiles, StateKeepsEveryBitAndIsIgnoredWhenDamaged) {
    ParamSet p = default_picture();
    ParamSet q{};
    std::string why;
    EXPECT_EQ(load_state(dir, q, why), StateLoad::absent);

    p.coef_a = {0.1f, -1e-30f};
    p.x_max = 3.4e38f;
    p.grid_step = 1.0f / 3.0f;
    p.window_top = -2147483647 - 1;
    ASSERT_EQ(save_state(dir, p), "");
    ASSERT_EQ(load_state(dir, q, why), StateLoad::loaded) << why;
    EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0);

    const struct {
        const char* id;
        std::string text;
        const char* why;
    } damaged[] = {
        {"a line short", format_params(p).substr(0, format_params(p).rfind('\n', format_params(p).size() - 2) + 1),
         "the file ends before window_height"},
        {"says stop", "0\n", "its first value is 0"},
        {"garbage", "1\n7\nseven\n", "'seven'"},
    };
    for (const auto& row : damaged) {
        SCOPED_TRACE(row.id);
        write(state_name, row.text);
        q = ParamSet{};
        ASSERT_EQ(load_state(dir, q, why), StateLoad::unreadable);
        EXPECT_NE(why.find(row.why), std::string::npos) << why;
        EXPECT_NE(why.find(state_name), std::string::npos) << "names the file";
    }
}

TEST_F(FrontFiles, RunRecordRoundTripAndDamage) {
    RunRecord r;
    EXPECT_FALSE(read_run_record(dir).present);

    r.present = true;
    r.pid = 4242;
    r.exe = "/opt/zq dir/zquiver";
    write(run_record_name, format_run_record(r));
    RunRecord back = read_run_record(dir);
    EXPECT_TRUE(back.present);
    EXPECT_EQ(back.pid, 4242);
    EXPECT_EQ(back.exe, r.exe);
    EXPECT_FALSE(back.ended);

    r.ended = true;
    r.exit_status = 255;
    write(run_record_name, format_run_record(r));
    back = read_run_record(dir);
    EXPECT_TRUE(back.ended);
    EXPECT_EQ(how_it_ended(back), "exit status 255");
    r.exit_status = 128 + SIGTERM;
    write(run_record_name, format_run_record(r));
    EXPECT_EQ(how_it_ended(read_run_record(dir)), "exit status 143 (ended by SIGTERM)");

    r.signal = 9;
    write(run_record_name, format_run_record(r));
    EXPECT_EQ(how_it_ended(read_run_record(dir)).rfind("killed by signal 9", 0), 0u);

    // The picture as the plotter left it, written by it or an earlier one's, or none.
    write(eps_file_name, "picture");
    r.eps_known = true;
    r.eps = identity_of(path(eps_file_name));
    for (const bool written : {true, false}) {
        r.eps_written = written;
        write(run_record_name, format_run_record(r));
        back = read_run_record(dir);
        EXPECT_TRUE(back.eps_known);
        EXPECT_TRUE(same_file(back.eps, r.eps));
        EXPECT_EQ(back.eps_written, written);
    }
    r.eps = FileIdentity{};
    write(run_record_name, format_run_record(r));
    back = read_run_record(dir);
    EXPECT_TRUE(back.eps_known);
    EXPECT_FALSE(back.eps.exists);
    for (const char* line : {"eps written 1 2 -3 4 5", "eps 1 2 3 4 5", "eps drawn 1 2 3 4 5", "eps written 1 2 3 4"}) {
        SCOPED_TRACE(line);
        write(run_record_name, "12\n/x\nexit 0\n" + std::string(line) + "\n");
        EXPECT_FALSE(read_run_record(dir).eps_known);
    }

    for (const char* text : {"", "abc\n/x\n", "0\n/x\n", "12\n"}) {
        SCOPED_TRACE(text);
        write(run_record_name, text);
        EXPECT_FALSE(read_run_record(dir).present);
    }
}

// Each of the plotter's own ways of ending is told by name.
TEST(FrontProcesses, EndingsAreNamed) {
    const struct {
        int status;
        const char* told;
    } rows[] = {
        {exit_stopped, "exit status 0"},
        {exit_unreadable, "exit status 1 (a parameter file could not be read)"},
        {exit_x_error, "exit status 2 (the X server refused a request the window needs)"},
        {exit_x_lost, "exit status 3 (the X server was lost or could not be reached)"},
        {exit_not_saved, "exit status 4 (zquiver.eps could not be written completely)"},
        {exit_signal_base + 15, "exit status 143 (ended by SIGTERM)"},
        {127, "exit status 127 (it could not be run)"},
        {77, "exit status 77"},
    };
    for (const auto& row : rows) {
        RunRecord r;
        r.present = r.ended = true;
        r.exit_status = row.status;
        EXPECT_EQ(how_it_ended(r), row.told);
    }
}

// The plotter's lines in its log are told from the watcher's and the graphics library's, and
// only those written since a command began count.
TEST_F(FrontFiles, PlotterMessagesSinceAMark) {
    EXPECT_EQ(log_end(dir), 0);
    EXPECT_TRUE(plotter_messages(dir, 0).empty());
    const std::string before = "zquiver-ctl 2026-01-01 10:00:00: started /x/zquiver (pid 12)\nzquiver: an old one\n";
    write(log_name, before);
    const off_t mark = log_end(dir);
    EXPECT_EQ(mark, static_cast<off_t>(before.size()));
    std::ofstream(path(log_name), std::ios::app)
        << "g2_pen: No such device: -1\n"
        << "zquiver: zquiver-params.tmp ignored, the picture is unchanged: the window would lie wholly off\n"
        << "zquiver: cannot\tdelete\n";
    const std::vector<std::string> messages = plotter_messages(dir, mark);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(refusal_in(messages[0]), "the window would lie wholly off");
    EXPECT_EQ(messages[1], "cannot delete") << "control characters are blanked";
    EXPECT_EQ(refusal_in(messages[1]), "");
    EXPECT_EQ(plotter_messages(dir, 0).front(), "an old one");

    write(log_name, "zquiver: a new log\n");  // started anew, shorter than the mark
    ASSERT_EQ(plotter_messages(dir, mark).size(), 1u);
    EXPECT_EQ(plotter_messages(dir, mark)[0], "a new log");
}

// One holder at a time; a waiter is told who holds the lock, and a holder that dies without
// letting go lets go all the same.
TEST_F(FrontFiles, DirectoryLockHasOneHolder) {
    DirLock first, second;
    ASSERT_EQ(lock_directory(dir, 1000, first), "");
    EXPECT_EQ(lock_holder(dir), getpid());
    const std::string why = lock_directory(dir, 50, second);
    EXPECT_EQ(why, "another command is working in " + dir + " (pid " + std::to_string(getpid()) +
                       ") and has not finished within 0.05 s; try again when it has");
    EXPECT_EQ(second.fd, -1);
    unlock_directory(first);
    EXPECT_EQ(lock_holder(dir), 0);
    ASSERT_EQ(lock_directory(dir, 1000, second), "");
    unlock_directory(second);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DirLock held;
        _exit(lock_directory(dir, 1000, held).empty() ? 0 : 1);  // ends holding it
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(lock_directory(dir, 1000, first), "");
    unlock_directory(first);

    fs::remove(path(lock_name));
    fs::create_symlink(path("elsewhere"), path(lock_name));
    EXPECT_EQ(lock_directory(dir, 50, first), "cannot lock " + dir + ": " + path(lock_name) +
                                                   " is a symbolic link, not a regular file");
    EXPECT_FALSE(fs::exists(path("elsewhere")));
}

TEST_F(FrontFiles, EpsIsFinishedOnlyWithItsTrailer) {
    EXPECT_EQ(eps_state(path(eps_file_name)), EpsState::missing);
    const struct {
        const char* id;
        std::string text;
        EpsState state;
    } rows[] = {
        {"empty", "", EpsState::unfinished},
        {"still being drawn", "%!PS-Adobe-3.0 EPSF-2.0\n%%BoundingBox: 0 0 600 600\n0 0 M 1 1 L St\n",
         EpsState::unfinished},
        {"closed", "%!PS-Adobe-3.0 EPSF-2.0\n" + std::string(500, 'x') + "\nshowpage\n%%Trailer\n%%EOF\n",
         EpsState::finished},
        {"closed, no final newline", "%%Trailer\n%%EOF", EpsState::finished},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        write(eps_file_name, row.text);
        EXPECT_EQ(eps_state(path(eps_file_name)), row.state);
    }
}

// A FIFO under one of these names would block an ordinary open until someone writes to it; a
// directory would be read as an empty or broken file. Each is refused at once, by name.
TEST_F(FrontFiles, OnlyRegularFilesAreRead) {
    const struct {
        const char* id;
        bool fifo;  // else a directory
    } kinds[] = {{"a FIFO", true}, {"a directory", false}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.id);
        for (const char* name : {state_name, run_record_name, eps_file_name})
            ASSERT_EQ(kind.fifo ? mkfifo(path(name).c_str(), 0644) : mkdir(path(name).c_str(), 0755), 0) << name;

        ParamSet p{};
        std::string why;
        EXPECT_EQ(load_state(dir, p, why), StateLoad::unreadable);
        EXPECT_EQ(why, path(state_name) + " is not a regular file");
        EXPECT_FALSE(read_run_record(dir).present);
        EXPECT_EQ(eps_state(path(eps_file_name)), EpsState::not_a_file);

        for (const char* name : {state_name, run_record_name, eps_file_name}) fs::remove(path(name));
    }
}

// The plotter's messages are appended to zquiver.log; a link or a FIFO planted under that name
// must neither redirect them into another file nor hang the start. Nothing is started then.
TEST_F(FrontFiles, LogMustBeARegularFile) {
    const struct {
        const char* id;
        std::function<void(const std::string& log)> plant;
        const char* why;
    } rows[] = {
        {"a link to a file", [this](const std::string& log) { fs::create_symlink(path("victim"), log); },
         " is a symbolic link, not a regular file"},
        {"a link to nothing yet", [this](const std::string& log) { fs::create_symlink(path("created"), log); },
         " is a symbolic link, not a regular file"},
        {"a FIFO", [](const std::string& log) { ASSERT_EQ(mkfifo(log.c_str(), 0644), 0); }, " is not a regular file"},
        {"a directory", [](const std::string& log) { fs::create_directory(log); }, " is not a regular file"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        write("victim", "keep\n");
        const std::string log = path(log_name);
        row.plant(log);
        const std::string why = launch_plotter(dir, "/bin/true");
        EXPECT_EQ(why.rfind(log + row.why, 0), 0u) << why;
        EXPECT_EQ(read("victim"), "keep\n");
        EXPECT_EQ(names(), (std::set<std::string>{"victim", log_name})) << "nothing created, nothing started";
        fs::remove(log);
    }
}

// The watcher records how the plotter ended and whether it wrote its picture or left the one
// an earlier plotter had written. Two stand-ins play the plotter: one writes nothing, one a
// picture.
TEST_F(FrontFiles, WatcherRecordsTheEndAndThePicture) {
    write(eps_file_name, "an earlier picture");
    write("draws", "#!/bin/sh\nprintf new > zquiver.eps\nexit 4\n");
    fs::permissions(path("draws"), fs::perms::owner_all);
    const struct {
        const char* id;
        std::string plotter;
        int status;
        bool written;
    } rows[] = {
        {"writes nothing", "/bin/true", 0, false},
        {"writes a picture", path("draws"), 4, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        ASSERT_EQ(launch_plotter(dir, row.plotter), "");
        RunRecord r;
        ASSERT_TRUE(wait_for(10000, [&] { return (r = read_run_record(dir)).ended && r.exe == fs::canonical(row.plotter).string(); }));
        EXPECT_EQ(r.exit_status, row.status);
        EXPECT_TRUE(r.eps_known);
        EXPECT_TRUE(same_file(r.eps, identity_of(path(eps_file_name))));
        EXPECT_EQ(r.eps_written, row.written);
    }
}

TEST_F(FrontFiles, NoPlotterInAFreshDirectory) {
    EXPECT_EQ(find_plotter(dir), 0);
    // A record naming a live process that is not a plotter working here is not believed.
    RunRecord r;
    r.present = true;
    r.pid = getpid();
    r.exe = "/proc/self/exe";
    write(run_record_name, format_run_record(r));
    EXPECT_EQ(find_plotter(dir), 0);
}

TEST(FrontProcesses, RunsProgramsWithoutAShell) {
    std::string why;
    EXPECT_EQ(run_program({"true"}, why), 0);
    EXPECT_EQ(run_program({"false"}, why), 1);
    // One argument stays one argument, whatever it holds.
    EXPECT_EQ(run_program({"test", "a b; exit 3", "=", "a b; exit 3"}, why), 0);
    EXPECT_EQ(run_program({"zquiver-ctl-no-such-program"}, why), -1);
    EXPECT_NE(why.find("cannot run zquiver-ctl-no-such-program"), std::string::npos) << why;
}

TEST(FrontProcesses, ProcessAliveSeesZombiesAsGone) {
    EXPECT_TRUE(process_alive(getpid()));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    // Until it is reaped the child is a zombie: it exists, but it is not running.
    EXPECT_TRUE(wait_for(5000, [&] { return !process_alive(child); }));
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_FALSE(process_alive(child));
    EXPECT_FALSE(process_alive(0));
}

// Sets an environment variable for one scope, and puts back what was there.
struct ScopedEnv {
    std::string name, saved;
    bool was_set;
    ScopedEnv(const char* n, const char* value) : name(n), was_set(std::getenv(n) != nullptr) {
        if (was_set) saved = std::getenv(n);
        if (value != nullptr) setenv(n, value, 1);
        else unsetenv(n);
    }
    ~ScopedEnv() {
        if (was_set) setenv(name.c_str(), saved.c_str(), 1);
        else unsetenv(name.c_str());
    }
};

TEST(FrontProcesses, PlotterPathChoice) {
    const ScopedEnv no_plotter("ZQUIVER_PLOTTER", nullptr);
    const ScopedEnv empty_path("PATH", "");
    // No plotter beside the test program: with none on the PATH either, the one beside it.
    const std::string beside = plotter_path("");
    EXPECT_EQ(beside, fs::path(fs::read_symlink("/proc/self/exe")).parent_path().string() + "/zquiver");
    const ScopedEnv env("ZQUIVER_PLOTTER", "/env/zquiver");
    EXPECT_EQ(plotter_path(""), "/env/zquiver");
    EXPECT_EQ(plotter_path("/chosen/zq"), "/chosen/zq") << "the option wins over the environment";
}

// An installed zquiver-ctl without a plotter beside it takes the first one on the PATH that
// can run, and never one from a relative entry.
using FrontPlotterPath = DirFixture;

TEST_F(FrontPlotterPath, FirstOnThePathThatCanRun) {
    const ScopedEnv no_plotter("ZQUIVER_PLOTTER", nullptr);
    for (const char* sub : {"rel", "plain", "folder", "bin", "later"}) fs::create_directory(sub);
    const auto plotter_in = [&](const char* sub, fs::perms perms) {
        write(std::string(sub) + "/zquiver", "#!/bin/sh\n");
        fs::permissions(path(std::string(sub) + "/zquiver"), perms);
    };
    plotter_in(".", fs::perms::owner_all);  // an empty entry would name this one
    plotter_in("rel", fs::perms::owner_all);
    plotter_in("plain", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory("folder/zquiver");
    plotter_in("bin", fs::perms::owner_all);
    plotter_in("later", fs::perms::owner_all);
    const std::string& w = dir;
    const std::string beside = fs::path(fs::read_symlink("/proc/self/exe")).parent_path().string() + "/zquiver";

    struct Row {
        const char* id;
        std::string path;
        std::string expected;
    } rows[] = {
        {"the first that can run", w + "/plain:" + w + "/folder:" + w + "/bin:" + w + "/later", w + "/bin/zquiver"},
        {"relative and empty entries skipped", "rel::" + w + "/later", w + "/later/zquiver"},
        {"none on the path", w + "/plain:/nonexistent", beside},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const ScopedEnv search("PATH", row.path.c_str());
        EXPECT_EQ(plotter_path(""), row.expected);
        EXPECT_EQ(plotter_path("/chosen/zq"), "/chosen/zq") << "the option wins over the path";
    }
}

}  // namespace
