// zquiver-ctl driving the real plotter: started through `zquiver-ctl start` under this test
// program's private X server, given presets, stopped, its picture exported. Everything is
// checked from outside: exit statuses, messages, the files in the directory, the EPS file and
// the exported PNG.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/e2e_fixture.h"

namespace {

using namespace e2e;

// A fresh directory for the front-end and the plotter it starts. At the end a plotter still
// running there (a failed test) is killed, by the pid its run record names, and the directory
// is removed unless the test failed.
struct CtlDir {
    std::string path;

    CtlDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zq-e2e-ctl-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = std::filesystem::canonical(pattern).string();
    }
    ~CtlDir() {
        std::ifstream record(file(".zquiver-ctl.pid"));
        int pid = 0;
        if (record >> pid && pid > 0) {
            std::error_code error;
            const auto cwd = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", error);
            if (!error && cwd == path) kill(pid, SIGKILL);
        }
        if (!::testing::Test::HasFailure()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    CtlDir(const CtlDir&) = delete;
    CtlDir& operator=(const CtlDir&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }
};

// Runs zquiver-ctl -C DIR ARGS..., with or without the private display, in the current
// directory `cwd` (empty: this program's). Returns its exit status; `output` gets its standard
// output and error together.
int ctl(const CtlDir& d, const std::vector<std::string>& args, std::string& output, bool with_display = true,
        const std::string& cwd = "") {
    std::vector<std::string> argv = {"env"};
    if (!cwd.empty()) argv.push_back("--chdir=" + cwd);
    if (with_display) argv.push_back("DISPLAY=" + display_name());
    else argv.insert(argv.end(), {"-u", "DISPLAY"});
    // g2 and Xlib keep their allocations until exit; in the sanitizer build the plotter that
    // zquiver-ctl starts would otherwise end with a leak report instead of status 0.
    if (std::getenv("ASAN_OPTIONS") == nullptr) argv.push_back("ASAN_OPTIONS=detect_leaks=0");
    argv.insert(argv.end(), {ZQ_CTL_BINARY, "-C", d.path});
    argv.insert(argv.end(), args.begin(), args.end());
    return run_command(argv, output);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Waits until the EPS file holds a whole picture of this size with these glyphs.
bool wait_picture(const CtlDir& d, int side, int triangles, int red_dots, int green_dots, EpsFile& eps) {
    return wait_until([&] {
        eps = read_eps(d.file("zquiver.eps"));
        return eps.has_bounding_box && eps.bounding_box[2] == side && eps.bounding_box[3] == side &&
               count_shapes(eps, EpsKind::triangle) == triangles &&
               count_shapes(eps, EpsKind::circle, eps_colour::red) == red_dots &&
               count_shapes(eps, EpsKind::circle, eps_colour::green) == green_dots;
    });
}

// Width and height from a PNG's header, or 0 x 0 if the file is not a PNG.
void png_size(const std::string& path, uint32_t& width, uint32_t& height) {
    const std::string bytes = read_file(path);
    width = height = 0;
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) return;
    auto be32 = [&](std::size_t at) {
        uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    width = be32(16);
    height = be32(20);
}

// The frame of an EPS file as g2 writes it.
const std::string eps_head = "%!PS-Adobe-3.0 EPSF-2.0\n%%BoundingBox: 0 0 20 10\n%%EndComments\n";
const std::string eps_end = "showpage\n%%PageTrailer\n%%EndPage\n%%Trailer\n%%EOF\n";

// The time-outs are generous for the sanitizer build on a loaded machine; every wait polls.
const std::string timeout = "15";

// The pids of the plotters working in `dir`: processes running a "zquiver" whose working
// directory it is.
std::vector<pid_t> plotters_in(const std::string& dir) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code e1, e2;
        const auto exe = std::filesystem::read_symlink(entry.path() / "exe", e1);
        const auto cwd = std::filesystem::read_symlink(entry.path() / "cwd", e2);
        if (e1 || e2 || exe.filename() != "zquiver" || cwd != dir) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        std::getline(stat, text);
        const std::size_t paren = text.rfind(')');
        if (paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] != 'Z')
            found.push_back(std::stoi(name));
    }
    return found;
}

// Starts the plotter in `dir` by hand, as a person might, without zquiver-ctl.
pid_t start_by_hand(const std::string& dir) {
    const std::string display = "DISPLAY=" + display_name();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null_fd = open("/dev/null", O_WRONLY);
        if (chdir(dir.c_str()) != 0 || null_fd < 0) _exit(127);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        putenv(const_cast<char*>(display.c_str()));
        putenv(const_cast<char*>("ASAN_OPTIONS=detect_leaks=0"));
        execl(ZQ_BINARY, ZQ_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

TEST(Ctl, StartsThePlotterPlotsPresetsExportsAndStops) {
    CtlDir d;
    ASSERT_FALSE(d.path.empty());
    std::string out;

    // The Polya field of 1/(z^2 - 1) on a grid of step 0.2 over -2..2: 23 x 23 = 529 samples,
    // non-finite at the poles -1 and 1 (red dots), unit arrows with filled heads elsewhere.
    ASSERT_EQ(ctl(d, {"start", "--preset", "two-poles", "--timeout", timeout}, out), 0) << out;
    EXPECT_TRUE(contains(out, "started the plotter in " + d.path)) << out;
    EXPECT_FALSE(file_exists(d.file("zquiver-params.tmp"))) << "the plotter took the picture";
    EpsFile eps;
    EXPECT_TRUE(wait_picture(d, 600, 527, 2, 0, eps))
        << count_shapes(eps, EpsKind::triangle) << " arrows, " << count_shapes(eps, EpsKind::circle) << " dots";

    // A second start finds the running plotter and only sends the picture. sqrt(z) on the same
    // view: a zero at the origin (a green dot) and 528 arrows.
    ASSERT_EQ(ctl(d, {"start", "--preset", "sqrt-cut", "--timeout", timeout}, out), 0) << out;
    EXPECT_TRUE(contains(out, "a plotter is already running in " + d.path)) << out;
    EXPECT_FALSE(file_exists(d.file("zquiver-params.tmp")));
    EXPECT_TRUE(wait_picture(d, 600, 528, 0, 1, eps))
        << count_shapes(eps, EpsKind::triangle) << " arrows, " << count_shapes(eps, EpsKind::circle) << " dots";

    // The picture being drawn is still open; export refuses it rather than cut it short.
    ASSERT_EQ(ctl(d, {"export", d.file("early.png")}, out), 1) << out;
    EXPECT_TRUE(contains(out, "not finished yet")) << out;
    EXPECT_FALSE(file_exists(d.file("early.png")));

    ASSERT_EQ(ctl(d, {"stop", "--timeout", timeout}, out), 0) << out;
    EXPECT_TRUE(contains(out, "the plotter stopped (exit status 0)")) << out;
    eps = read_eps(d.file("zquiver.eps"));
    EXPECT_TRUE(eps.complete);
    EXPECT_EQ(count_shapes(eps, EpsKind::triangle), 528) << "the last picture, whole";
    EXPECT_TRUE(find_windows().empty()) << "the window is gone";

    // At 72 dpi one point of the EPS page is one pixel.
    ASSERT_EQ(ctl(d, {"export", d.file("picture.png")}, out), 0) << out;
    uint32_t width = 0, height = 0;
    png_size(d.file("picture.png"), width, height);
    EXPECT_EQ(width, 600u);
    EXPECT_EQ(height, 600u);
    ASSERT_EQ(ctl(d, {"export", d.file("picture.png"), "--dpi", "144"}, out), 0) << out;
    png_size(d.file("picture.png"), width, height);
    EXPECT_EQ(width, 1200u);
    ASSERT_EQ(ctl(d, {"export", d.file("picture.pdf")}, out), 0) << out;
    EXPECT_EQ(read_file(d.file("picture.pdf")).rfind("%PDF-", 0), 0u);

    // The plotter has ended: a picture is refused at once (a time-out of an hour would outlast
    // run_command's minute), and nothing is left for the next plotter to draw.
    ASSERT_EQ(ctl(d, {"plot", "--preset", "pole", "--timeout", "3600"}, out), 1) << out;
    EXPECT_TRUE(contains(out, "no plotter is running in " + d.path +
                                  " (the last plotter started there ended with exit status 0")) << out;
    EXPECT_TRUE(contains(out, "'zquiver-ctl -C " + d.path + " start' starts one")) << out;
    EXPECT_FALSE(file_exists(d.file("zquiver-params.tmp")));
    ASSERT_EQ(ctl(d, {"stop"}, out), 1) << out;
    EXPECT_TRUE(contains(out, "no plotter is running in")) << out;

    // The picture cut at the end of a line and given its ending back looks whole, but it is not
    // the file the plotter finished.
    const std::string whole = read_file(d.file("zquiver.eps"));
    const std::size_t cut = whole.rfind(" St\n", whole.size() / 2) + 4;
    std::ofstream(d.file("zquiver.eps"), std::ios::trunc)
        << whole.substr(0, cut) << "showpage\n%%PageTrailer\n%%EndPage\n%%Trailer\n%%EOF\n";
    const std::string exported = read_file(d.file("picture.png"));
    ASSERT_EQ(ctl(d, {"export", d.file("picture.png")}, out), 1) << out;
    EXPECT_TRUE(contains(out, "is not the picture the plotter finished: it has been changed since")) << out;
    EXPECT_EQ(read_file(d.file("picture.png")), exported) << "the earlier export is kept";
}

// ghostscript takes an output name starting with '|' for a shell command to pipe into; export
// hands it the file's absolute path instead. A conversion that fails leaves the file it would
// have replaced as it was.
TEST(Ctl, ExportWritesTheNamedFileAndNothingElse) {
    CtlDir d;
    ASSERT_FALSE(d.path.empty());
    const std::string cwd = d.file("cwd");
    ASSERT_TRUE(std::filesystem::create_directory(cwd));
    std::ofstream(d.file("zquiver.eps")) << eps_head << "newpath 0 0 moveto 20 10 lineto stroke\n" << eps_end;
    std::string out;
    const std::string name = "|touch injected #.png";
    ASSERT_EQ(ctl(d, {"export", name}, out, true, cwd), 0) << out;
    EXPECT_FALSE(file_exists(cwd + "/injected")) << "no shell command ran";
    EXPECT_FALSE(file_exists(d.file(name))) << "the name is relative to the current directory, not to -C DIR";
    uint32_t width = 0, height = 0;
    png_size(cwd + "/" + name, width, height);
    EXPECT_EQ(width, 20u);
    EXPECT_EQ(height, 10u);

    // Finished, but not a picture ghostscript can run.
    std::ofstream(d.file("zquiver.eps"), std::ios::trunc) << eps_head << "no_such_operator\n" << eps_end;
    std::ofstream(cwd + "/picture.pdf") << "an earlier export";
    ASSERT_EQ(ctl(d, {"export", "picture.pdf"}, out, true, cwd), 1) << out;
    EXPECT_TRUE(contains(out, "is damaged: ghostscript cannot convert it (exit status 1: Error: /undefined in "
                              "no_such_operator")) << out;
    EXPECT_EQ(read_file(cwd + "/picture.pdf"), "an earlier export");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cwd), std::filesystem::directory_iterator()), 2)
        << "nothing but the two exports";
}

TEST(Ctl, ExitStatusesAndMessagesWithoutAPlotter) {
    const struct {
        const char* id;
        std::vector<std::string> args;
        bool display;
        int status;
        const char* message;  // a part of the output
        bool leaves_params;   // the parameter file is there afterwards
    } rows[] = {
        {"help", {"--help"}, true, 0, "Usage: zquiver-ctl [-C DIR] COMMAND", false},
        {"usage error", {"plot", "--colour", "red"}, true, 2, "Try 'zquiver-ctl plot --help'", false},
        {"empty view", {"plot", "--view", "1,0,0,1"}, true, 2, "--view: x_min (1) is not below x_max (0)", false},
        {"too many glyphs", {"plot", "--step", "0.001"}, true, 2, "more than 200,000", false},
        {"dry run", {"plot", "--dry-run", "--preset", "pole"}, true, 0, "1\n7\n0.159999996\n0\n0\n0\n", false},
        {"no plotter for the picture", {"plot", "--timeout", "0.2"}, true, 1, "no plotter is running in", false},
        {"no plotter to stop", {"stop", "--timeout", "0.2"}, true, 1, "no plotter is running in", false},
        {"a window the screen cannot show", {"plot", "--screen-width", "-5000"}, true, 2,
         "--screen-left: the window (600 x 600 pixels at -5610, 40) does not fit on the 1920 x 1200 screen", false},
        {"a flow line of hours", {"plot", "-s", "none", "-g", "1e-5"}, true, 2, "a flow line (button 3) could take",
         false},
        {"start without a display", {"start"}, false, 1, "DISPLAY is not set", false},
        {"start with no plotter binary", {"start", "--plotter", "/nonexistent/zquiver"}, true, 1,
         "cannot run the plotter /nonexistent/zquiver", false},
        {"export with no picture", {"export", "a.png"}, true, 1, "zquiver.eps does not exist", false},
        {"explain needs no plotter and no display", {"explain", "--preset", "source"}, false, 0,
         "pole  0         1      0.08     0.0000          0.5027        source 0.5027", false},
        {"explain refuses what plot refuses", {"explain", "--view", "1,0,0,1"}, false, 2,
         "--view: x_min (1) is not below x_max (0)", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        CtlDir d;
        ASSERT_FALSE(d.path.empty());
        std::string out;
        EXPECT_EQ(ctl(d, row.args, out, row.display), row.status) << out;
        EXPECT_TRUE(contains(out, row.message)) << out;
        EXPECT_EQ(file_exists(d.file("zquiver-params.tmp")), row.leaves_params);
    }
}

TEST(Ctl, RemembersTheLastPictureSentInItsDirectory) {
    CtlDir d;
    ASSERT_FALSE(d.path.empty());
    std::string out;
    // No plotter runs there to take it, but the picture is remembered for the next start.
    ASSERT_EQ(ctl(d, {"plot", "--preset", "essential", "--height", "480", "--timeout", "0.1"}, out), 1) << out;

    // explain reads the same picture, and neither sends nor remembers it.
    ASSERT_EQ(ctl(d, {"explain", "--json", "-n", "3"}, out, false), 0) << out;
    EXPECT_TRUE(contains(out, R"("function":"f(z) = A exp(B/z^n), A = 0.03, B = 1, n = 3")")) << out;
    EXPECT_TRUE(contains(out, R"("kind":"essential")")) << out;
    ASSERT_EQ(ctl(d, {"explain", "--json"}, out, false), 0) << out;
    EXPECT_TRUE(contains(out, "n = 1")) << out;

    ASSERT_EQ(ctl(d, {"plot", "--dry-run", "-n", "2"}, out), 0) << out;
    ParamSet p{};
    ParseFailure why;
    std::FILE* text = fmemopen(out.data(), out.size(), "r");
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(parse_params(text, p, why), ParseOutcome::complete) << describe(why) << "\n" << out;
    std::fclose(text);
    EXPECT_EQ(p.function_id, 10) << "the preset's function, remembered";
    EXPECT_EQ(p.window_height, 480) << "the window, remembered";
    EXPECT_EQ(p.power_n, 2) << "the option given now";

    ASSERT_EQ(ctl(d, {"plot", "--dry-run", "--reset"}, out), 0) << out;
    EXPECT_EQ(out.rfind("1\n7\n", 0), 0u) << "--reset starts from the default picture\n" << out;
}

// Two starts at once in one directory: one starts the plotter, the other waits for it to
// finish and hands its picture to the same plotter. Raced a few times, as the second start
// used to win the race to an empty directory now and then.
TEST(Ctl, StartsAtOnceStartOnePlotter) {
    display_name();  // the server is up before the commands race
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        CtlDir d;
        ASSERT_FALSE(d.path.empty());
        std::string out[2];
        int status[2] = {-1, -1};
        std::thread racers[2];
        for (int i = 0; i < 2; ++i)
            racers[i] = std::thread([&, i] {
                status[i] = ctl(d, {"start", "--preset", i == 0 ? "vortex" : "source", "--timeout", timeout}, out[i]);
            });
        for (std::thread& racer : racers) racer.join();
        EXPECT_EQ(status[0], 0) << out[0];
        EXPECT_EQ(status[1], 0) << out[1];
        EXPECT_NE(contains(out[0], "started the plotter"), contains(out[1], "started the plotter"))
            << out[0] << "\n---\n" << out[1];
        EXPECT_EQ(plotters_in(d.path).size(), 1u);

        ASSERT_EQ(ctl(d, {"stop", "--timeout", timeout}, out[0]), 0) << out[0];
        EXPECT_TRUE(plotters_in(d.path).empty());
        EXPECT_TRUE(read_eps(d.file("zquiver.eps")).complete);
    }
}

// However a second plotter came to work in the directory, stop ends them all.
TEST(Ctl, StopEndsEveryPlotterInTheDirectory) {
    CtlDir d;
    ASSERT_FALSE(d.path.empty());
    std::string out;
    ASSERT_EQ(ctl(d, {"start", "--timeout", timeout}, out), 0) << out;
    const pid_t by_hand = start_by_hand(d.path);
    ASSERT_GT(by_hand, 0);
    EXPECT_TRUE(wait_until([&] { return plotters_in(d.path).size() == 2; })) << plotters_in(d.path).size();

    ASSERT_EQ(ctl(d, {"stop", "--timeout", timeout}, out), 0) << out;
    EXPECT_TRUE(contains(out, "stopped the 2 plotters working in " + d.path)) << out;
    EXPECT_TRUE(plotters_in(d.path).empty());
    int status = 0;
    kill(by_hand, SIGKILL);  // a failed stop must not leave it behind
    EXPECT_EQ(waitpid(by_hand, &status, 0), by_hand);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "it was stopped, not killed";
}

// The plotter cannot write zquiver.eps when a directory has its name: it draws in its window
// only, and neither the picture nor the stop is a success.
TEST(Ctl, PictureThatCannotBeSavedIsAFailure) {
    CtlDir d;
    ASSERT_FALSE(d.path.empty());
    ASSERT_TRUE(std::filesystem::create_directory(d.file("zquiver.eps")));
    std::string out;
    EXPECT_EQ(ctl(d, {"start", "--timeout", "8"}, out), 1) << out;
    EXPECT_TRUE(contains(out, d.file("zquiver.eps"))) << out;
    EXPECT_FALSE(contains(out, "drawing f(z)")) << out;

    ASSERT_FALSE(plotters_in(d.path).empty()) << "the plotter runs, drawing in its window";
    EXPECT_EQ(ctl(d, {"stop", "--timeout", timeout}, out), 1) << out;
    EXPECT_TRUE(contains(out, "zquiver.eps")) << out;
    EXPECT_FALSE(contains(out, "its picture is")) << out;
    EXPECT_TRUE(plotters_in(d.path).empty());

    EXPECT_EQ(ctl(d, {"export", d.file("picture.png")}, out), 1) << out;
    EXPECT_TRUE(contains(out, "there is no picture to export")) << out;
    EXPECT_FALSE(file_exists(d.file("picture.png")));
}

// A window the screen cannot show at all, forced past zquiver-ctl's own check: the plotter
// refuses it and keeps its picture, and plot says so with the status of a picture that cannot
// be drawn.
TEST(Ctl, PictureThePlotterRefusesIsAUsageError) {
    CtlDir d;
    ASSERT_FALSE(d.path.empty());
    std::string out;
    ASSERT_EQ(ctl(d, {"start", "--preset", "pole", "--timeout", timeout}, out), 0) << out;
    EpsFile eps;
    ASSERT_TRUE(wait_picture(d, 600, 528, 1, 0, eps)) << count_shapes(eps, EpsKind::triangle) << " arrows";

    EXPECT_EQ(ctl(d, {"plot", "--screen-width", "-5000", "--force", "--timeout", timeout}, out), 2) << out;
    EXPECT_TRUE(contains(out, "warning: --screen-left: the window")) << out;
    EXPECT_TRUE(contains(out, "the plotter refused the picture: ")) << out;
    EXPECT_FALSE(contains(out, "drawing f(z)")) << out;
    EXPECT_FALSE(file_exists(d.file("zquiver-params.tmp")));

    ASSERT_EQ(ctl(d, {"stop", "--timeout", timeout}, out), 0) << out;
    EXPECT_EQ(count_shapes(read_eps(d.file("zquiver.eps")), EpsKind::triangle), 528) << "the last picture stays";
}

// Only a whole picture is converted; a damaged one is refused and no file is written.
TEST(Ctl, DamagedPictureIsNotExported) {
    const std::string drawing = "0 0 0 setrgbcolor\n0 setlinewidth\n0 0 M 20 10 L St\n";
    const struct {
        const char* id;
        std::string eps;
        const char* message;
    } rows[] = {
        {"a trailer alone", "%%EOF\n", "is not a whole EPS picture: it does not begin with an EPS header"},
        {"cut short, a trailer appended", eps_head + drawing.substr(0, 40) + "\n%%Trailer\n%%EOF\n",
         "is not a whole EPS picture: it is cut short"},
        {"cut inside a word, its ending appended", eps_head + drawing.substr(0, 30) + "\n" + eps_end,
         "is damaged: ghostscript cannot convert it"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        CtlDir d;
        ASSERT_FALSE(d.path.empty());
        std::ofstream(d.file("zquiver.eps")) << row.eps;
        std::string out;
        for (const char* name : {"o.png", "o.pdf"}) {
            EXPECT_EQ(ctl(d, {"export", d.file(name)}, out), 1) << out;
            EXPECT_TRUE(contains(out, row.message)) << out;
            EXPECT_FALSE(file_exists(d.file(name)));
        }
    }
}

// On a screen smaller than the 1280 pixels the plotter assumes, the window goes where the
// screen shows it, and one that cannot fit is refused with the height that would.
TEST(Ctl, WindowIsPlacedOnTheScreenAtHand) {
    use_screen_size(1024, 768);
    CtlDir d;
    ASSERT_FALSE(d.path.empty());
    std::string out;
    ASSERT_EQ(ctl(d, {"start", "--timeout", timeout}, out), 0) << out;
    WindowInfo w;
    ASSERT_TRUE(wait_window_size(w, 600, 600));
    EXPECT_EQ(w.x, 1024 - 10 - 600) << "the right edge 10 pixels inside the screen";
    EXPECT_EQ(w.y, 40);

    ASSERT_EQ(ctl(d, {"plot", "--height", "1000", "--view", "-4,4,-2,2", "--timeout", timeout}, out), 2) << out;
    EXPECT_TRUE(contains(out, "--height: the window (2000 x 1000 pixels at -986, 40) does not fit on the 1024 x 768 "
                              "screen; --height 507 or less fits; --force draws it all the same")) << out;
    ASSERT_EQ(ctl(d, {"plot", "--height", "507", "--view", "-4,4,-2,2", "--timeout", timeout}, out), 0) << out;
    ASSERT_TRUE(wait_window_size(w, 1014, 507));
    EXPECT_EQ(w.x, 0);
    ASSERT_EQ(ctl(d, {"stop", "--timeout", timeout}, out), 0) << out;
}

}  // namespace
