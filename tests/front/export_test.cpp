// Export: the output name ghostscript is given, and what happens to the output when the
// conversion succeeds or fails. A stand-in shell script plays ghostscript, writing to whatever
// -sOutputFile names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "front/export.h"
#include "tests/front/dir_fixture.h"

namespace {

namespace fs = std::filesystem;

// The directory fixture, with a look at permissions and a stand-in for ghostscript.
class FrontExport : public DirFixture {
protected:
    mode_t mode(const std::string& name) const {
        struct stat st {};
        return stat(path(name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    // A stand-in for gs: writes `text` to the file -sOutputFile names, then runs `end`.
    std::string stand_in(const std::string& name, const std::string& text, const std::string& end) const {
        write(name, "#!/bin/sh\nfor a; do case $a in -sOutputFile=*) printf '" + text +
                        "' > \"${a#-sOutputFile=}\";; esac; done\n" + end + "\n");
        fs::permissions(path(name), fs::perms::owner_all);
        return path(name);
    }
};

std::string output_argument(const std::vector<std::string>& args) {
    std::string found;
    for (const std::string& a : args)
        if (a.rfind("-sOutputFile=", 0) == 0) {
            EXPECT_EQ(found, "") << "one output only";
            found = a.substr(13);
        }
    return found;
}

// gs pipes into a shell command for a name starting with '|', opens a device for one starting
// with '%', and reads any other '%' as a page-number format: every name it gets is absolute,
// '%' doubled.
TEST_F(FrontExport, GhostscriptGetsAnAbsoluteNameWithPercentDoubled) {
    fs::create_directories(path("sub"));
    fs::create_directories(path("50%"));
    fs::create_directory_symlink(path("sub"), path("link"));
    write("plain", "");
    const struct {
        const char* id;
        std::string output;
        std::string gs_name;  // "" when the output is refused
    } rows[] = {
        {"a pipe to a shell command", "|touch injected #.png", dir + "/|touch injected #.png"},
        {"a ghostscript device", "%pipe%cat.pdf", dir + "/%%pipe%%cat.pdf"},
        {"a page-number format", "page%d.png", dir + "/page%%d.png"},
        {"plain relative name", "a.png", dir + "/a.png"},
        {"relative, with dots", "sub/../sub/./a.pdf", dir + "/sub/a.pdf"},
        {"through a linked directory", "link/a.png", dir + "/sub/a.png"},
        {"absolute", dir + "/sub/B.PNG", dir + "/sub/B.PNG"},
        {"absolute, '%' in the directory", dir + "/50%/c.png", dir + "/50%%/c.png"},
        {"in the root directory", "/a.png", "/a.png"},
        {"a directory that does not exist", "nowhere/a.png", ""},
        {"a file taken for a directory", "plain/a.png", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        std::string absolute;
        const std::string why = absolute_output(row.output, absolute);
        if (row.gs_name.empty()) {
            EXPECT_EQ(why.rfind("cannot write " + row.output + ": ", 0), 0u) << why;
            continue;
        }
        ASSERT_EQ(why, "");
        const std::vector<std::string> args = gs_command(dir + "/zquiver.eps", absolute, true, 144);
        EXPECT_EQ(output_argument(args), row.gs_name);
        EXPECT_EQ(args.back(), dir + "/zquiver.eps") << "the picture comes last";
    }
    EXPECT_EQ(output_argument(gs_command("in.eps", "|x.png", false, 72)), "./|x.png")
        << "a relative name is anchored at the current directory";

    const std::vector<std::string> png = gs_command("in.eps", "/o.png", true, 144);
    const std::vector<std::string> pdf = gs_command("in.eps", "/o.pdf", false, 144);
    EXPECT_NE(std::find(png.begin(), png.end(), "-sDEVICE=png16m"), png.end());
    EXPECT_NE(std::find(png.begin(), png.end(), "-r144"), png.end());
    EXPECT_NE(std::find(pdf.begin(), pdf.end(), "-sDEVICE=pdfwrite"), pdf.end());
    EXPECT_NE(std::find(png.begin(), png.end(), "-dSAFER"), png.end());
}

// Ghostscript writes a file of its own; the output is replaced only once it has succeeded.
TEST_F(FrontExport, FailedExportLeavesTheOutputAsItWas) {
    const struct {
        const char* id;
        std::string program;
        const char* why;  // how the message starts
    } rows[] = {
        {"fails after writing part of a picture", stand_in("gs-fails", "partial", "exit 1"),
         "ghostscript failed (exit status 1) converting "},
        {"is killed", stand_in("gs-killed", "partial", "kill -9 $$"), "gs-killed was killed by signal 9"},
        {"cannot be run", "/nonexistent/gs", "cannot run /nonexistent/gs"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        write("picture.png", "precious");
        fs::permissions(path("picture.png"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        const std::set<std::string> before = names();

        ExportRequest request;
        request.eps_path = path("zquiver.eps");
        request.output = "picture.png";
        request.program = row.program;
        const std::string why = export_picture(request);
        EXPECT_NE(why.find(row.why), std::string::npos) << why;
        EXPECT_EQ(read("picture.png"), "precious");
        EXPECT_EQ(mode("picture.png"), 0640u);
        EXPECT_EQ(names(), before) << "nothing is left beside it";
    }

    // A directory that does not exist: gs is not even started.
    ExportRequest request;
    request.eps_path = path("zquiver.eps");
    request.output = "nowhere/picture.png";
    request.program = stand_in("gs-ok", "picture", "exit 0");
    const std::string why = export_picture(request);
    EXPECT_EQ(why.rfind("cannot write nowhere/picture.png: cannot use the directory nowhere", 0), 0u) << why;
    EXPECT_FALSE(fs::exists(path("nowhere")));
}

TEST_F(FrontExport, SuccessfulExportReplacesTheOutputAndKeepsItsPermissions) {
    const mode_t mask = umask(022);
    const struct {
        const char* id;
        std::string output;
        bool exists;
        mode_t before;  // when it exists
        mode_t after;
    } rows[] = {
        {"a new file, by the umask", "new.png", false, 0, 0644},
        {"a file of the user's own mode", "mine.pdf", true, 0640, 0640},
        {"a read-only file", "locked.png", true, 0444, 0444},
        {"a name gs would take for a pipe", "|touch injected #.png", false, 0, 0644},
    };
    const std::string program = stand_in("gs-ok", "picture", "exit 0");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        if (row.exists) {
            write(row.output, "old");
            fs::permissions(path(row.output), static_cast<fs::perms>(row.before));
        }
        std::set<std::string> expected = names();
        expected.insert(row.output);

        ExportRequest request;
        request.eps_path = path("zquiver.eps");
        request.output = row.output;
        request.program = program;
        EXPECT_EQ(export_picture(request), "");
        EXPECT_EQ(read(row.output), "picture");
        EXPECT_EQ(mode(row.output), row.after);
        EXPECT_EQ(names(), expected) << "only the output is added";
    }
    umask(mask);
}

}  // namespace
