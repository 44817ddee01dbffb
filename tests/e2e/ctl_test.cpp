// zquiver-ctl driving the real plotter: started through `zquiver-ctl start` under this test
// program's private X server, given presets, stopped, its picture exported. Everything is
// checked from outside: exit statuses, messages, the files in the directory, the EPS file and
// the exported PNG.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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

// The time-outs are generous for the sanitizer build on a loaded machine; every wait polls.
const std::string timeout = "15";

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
}

// ghostscript takes an output name starting with '|' for a shell command to pipe into; export
// hands it the file's absolute path instead. A conversion that fails leaves the file it would
// have replaced as it was.
TEST(Ctl, ExportWritesTheNamedFileAndNothingElse) {
    CtlDir d;
    ASSERT_FALSE(d.path.empty());
    const std::string cwd = d.file("cwd");
    ASSERT_TRUE(std::filesystem::create_directory(cwd));
    std::ofstream(d.file("zquiver.eps")) << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 10\n"
                                            "newpath 0 0 moveto 20 10 lineto stroke\nshowpage\n%%Trailer\n%%EOF\n";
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
    std::ofstream(d.file("zquiver.eps"), std::ios::trunc) << "%!PS\nno_such_operator\n%%EOF\n";
    std::ofstream(cwd + "/picture.pdf") << "an earlier export";
    ASSERT_EQ(ctl(d, {"export", "picture.pdf"}, out, true, cwd), 1) << out;
    EXPECT_TRUE(contains(out, "ghostscript failed")) << out;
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
        {"nothing reads the picture", {"plot", "--timeout", "0.2"}, true, 1,
         "no plotter seems to be running in", true},
        {"nothing reads the stop request", {"stop", "--timeout", "0.2"}, true, 1, "no plotter seems to be running in",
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
    // No plotter reads it, but the picture was written, and so it is remembered.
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

}  // namespace
