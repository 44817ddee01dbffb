// Export: the output name ghostscript is given, what is taken for a whole picture to convert
// and for a picture converted, and what happens to the output when the conversion succeeds or
// fails. A stand-in shell script plays ghostscript, writing to whatever -sOutputFile names.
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
#include "front/files.h"
#include "front/plotter.h"
#include "run/exit_status.h"
#include "tests/front/dir_fixture.h"

namespace {

namespace fs = std::filesystem;

// The shape of the plotter's EPS file, as g2 writes it, with one line of drawing.
const std::string eps_head = "%!PS-Adobe-3.0 EPSF-2.0\n%%BoundingBox: 0 0 20 10\n%%Creator: g2\n%%EndComments\n";
const std::string eps_body = "%%Page: 1 1\n0 0 0 setrgbcolor\n0 0 M 20 10 L St\n";
const std::string eps_end = "\nshowpage\n%%PageTrailer\n%%EndPage\n%%Trailer\n%%EOF\n";
const std::string whole_eps = eps_head + eps_body + eps_end;

// printf formats for a stand-in: a PNG signature and header of 20 x 10 pixels, and a PDF.
const std::string png_bytes = "\\211PNG\\r\\n\\032\\n\\0\\0\\0\\rIHDR\\0\\0\\0\\024\\0\\0\\0\\012";
const std::string pdf_bytes = "%%PDF-1.7\\n1 0 obj\\n%%%%EOF\\n";

// The directory fixture holding a whole picture, with a look at permissions and a stand-in for
// ghostscript.
class FrontExport : public DirFixture {
protected:
    void SetUp() override {
        DirFixture::SetUp();
        write("zquiver.eps", whole_eps);
    }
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
        std::string why;  // a part of the message
    } rows[] = {
        {"fails after writing part of a picture", stand_in("gs-fails", png_bytes, "echo 'Error: /undefined in x'; exit 1"),
         path("zquiver.eps") + " is damaged: ghostscript cannot convert it (exit status 1: Error: /undefined in x)"},
        {"is killed", stand_in("gs-killed", "partial", "kill -9 $$"), "gs-killed was killed by signal 9"},
        {"cannot be run", "/nonexistent/gs", "cannot run /nonexistent/gs"},
        {"succeeds without a picture", stand_in("gs-empty", "", "exit 0"),
         "is damaged: ghostscript made no picture of it (the output is empty)"},
        {"succeeds with something else", stand_in("gs-text", "picture", "exit 0"), "(the output is not a PNG)"},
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
    request.program = stand_in("gs-ok", png_bytes, "exit 0");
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
    const std::string png = stand_in("gs-png", png_bytes, "exit 0");
    const std::string pdf = stand_in("gs-pdf", pdf_bytes, "exit 0");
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
        const bool is_png = row.output.ends_with(".png") || row.output.ends_with(".PNG");
        request.program = is_png ? png : pdf;
        EXPECT_EQ(export_picture(request), "");
        EXPECT_EQ(read(row.output).substr(0, 4), is_png ? "\x89PNG" : "%PDF");
        EXPECT_EQ(mode(row.output), row.after);
        EXPECT_EQ(names(), expected) << "only the output is added";
    }
    umask(mask);
}

// Only a whole picture the plotter finished is converted: a damaged file would give a picture
// cut short, or none.
TEST_F(FrontExport, OnlyAWholeFinishedPictureIsConverted) {
    const std::string eps = path("zquiver.eps");
    const std::string cut = (eps_head + eps_body).substr(0, eps_head.size() + 20);  // inside the drawing
    const struct {
        const char* id;
        std::string text;
        std::string why;  // a part of the message; "" when the picture is whole
    } rows[] = {
        {"as the plotter leaves it", whole_eps, ""},
        {"a trailer alone", "%%EOF\n", "does not begin with an EPS header"},
        {"PostScript, but not EPS", "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 20 10\n" + eps_body + eps_end,
         "does not begin with an EPS header"},
        {"no bounding box", "%!PS-Adobe-3.0 EPSF-2.0\n%%EndComments\n" + eps_body + eps_end, "no bounding box"},
        {"an empty bounding box", "%!PS-Adobe-3.0 EPSF-2.0\n%%BoundingBox: 0 0 0 10\n" + eps_body + eps_end,
         "no bounding box of positive size"},
        {"cut short, a trailer appended", cut + "\n%%Trailer\n%%EOF\n", "it is cut short"},
        {"no trailer before %%EOF", eps_head + eps_body + "showpage\n%%EOF\n", "no %%Trailer"},
        {"still being drawn", eps_head + eps_body, "is not finished yet"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        write("zquiver.eps", row.text);
        const std::string why = picture_problem(eps);
        if (row.why.empty()) EXPECT_EQ(why, "");
        else EXPECT_NE(why.find(row.why), std::string::npos) << why;
    }

    // What the run record says of the plotter that wrote it: the file must be the one it left,
    // and it must have been able to write it.
    write("zquiver.eps", whole_eps);
    RunRecord record;
    record.present = record.ended = record.eps_known = record.eps_written = true;
    record.pid = 4242;
    record.exe = "/x/zquiver";
    record.exit_status = exit_stopped;
    record.eps = identity_of(eps);
    write(run_record_name, format_run_record(record));
    EXPECT_EQ(picture_problem(eps), "");

    const std::string truncated = eps_head + eps_body.substr(0, eps_body.rfind("0 0 M")) + eps_end;
    write("zquiver.eps", truncated);  // cut at a line, the end put back: whole to look at
    EXPECT_NE(picture_problem(eps).find("is not the picture the plotter finished: it has been changed since"),
              std::string::npos)
        << picture_problem(eps);

    // Untouched since, but the plotter that ran last did not write it: an earlier picture.
    record.eps = identity_of(eps);
    record.eps_written = false;
    write(run_record_name, format_run_record(record));
    EXPECT_EQ(picture_problem(eps), eps + " holds an earlier picture: the plotter that ran last (pid 4242) did not "
                                          "write it");

    record.eps_written = true;
    record.exit_status = exit_not_saved;
    write(run_record_name, format_run_record(record));
    EXPECT_EQ(picture_problem(eps).rfind("the plotter could not write " + eps + " completely", 0), 0u)
        << picture_problem(eps);

    // Nothing is converted then.
    ExportRequest request;
    request.eps_path = eps;
    request.output = "picture.png";
    request.program = stand_in("gs-png", png_bytes, "touch ran");
    EXPECT_NE(export_picture(request), "");
    EXPECT_FALSE(fs::exists(path("ran")));
    EXPECT_FALSE(fs::exists(path("picture.png")));
}

TEST_F(FrontExport, OutputMustBeAPicture) {
    const std::string png_head = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    const struct {
        const char* id;
        std::string bytes;
        bool png;
        const char* why;  // "" for a picture
    } rows[] = {
        {"a PNG", png_head + std::string("\0\0\0\x14\0\0\0\x0a", 8) + "rest", true, ""},
        {"a PNG of no width", png_head + std::string("\0\0\0\0\0\0\0\x0a", 8), true, "no pixels"},
        {"a PNG cut in its header", png_head, true, "not a PNG"},
        {"empty", "", true, "empty"},
        {"a PDF", "%PDF-1.7\n1 0 obj\n%%EOF\n", false, ""},
        {"a PDF cut short", "%PDF-1.7\n1 0 obj\n<< /Type /Page", false, "not complete"},
        {"a PNG for a PDF", png_head + std::string("\0\0\0\x14\0\0\0\x0a", 8), false, "not a PDF"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        write("out", row.bytes);
        const std::string why = output_problem(path("out"), row.png);
        if (row.why[0] == '\0') EXPECT_EQ(why, "");
        else EXPECT_NE(why.find(row.why), std::string::npos) << why;
    }
}

}  // namespace
