// zquiver.eps as the program writes it: g2's output passed on from its private file, a fresh
// file renamed into place, nothing written through a link, and a picture that cannot be saved
// reported once and never completed after a gap. g2 is played by plain stdio on the name it is
// given, as the real one opens and writes it.
#include "render/eps_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/locked_dir.h"
#include "tests/support/work_dir.h"

namespace {

std::string read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// g2's side of one picture: opens the name as g2 does and writes each piece with a flush,
// as g2's auto-flushed device does at every drawing call, passing the output on after each.
struct G2Writer {
    std::FILE* file;
    explicit G2Writer(const char* name) : file(std::fopen(name, "w")) {}
    void put(const std::string& piece) {
        std::fwrite(piece.data(), 1, piece.size(), file);
        std::fflush(file);
    }
    void write(const std::string& piece) {
        put(piece);
        pass_eps_output();
    }
    void close() {
        std::fclose(file);
        end_eps_picture();
    }
};

class EpsFileTest : public ::testing::Test {
protected:
    WorkDir dir;
};

TEST_F(EpsFileTest, WhatG2WritesReachesAFreshFile) {
    WorkDir::write("zquiver.eps", "the previous picture");
    ASSERT_EQ(link("zquiver.eps", "second name"), 0);

    G2Writer g2(begin_eps_picture());
    ASSERT_NE(g2.file, nullptr);
    g2.write("%!PS-Adobe-3.0 EPSF-3.0\n");
    EXPECT_EQ(read_all("zquiver.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n") << "the file grows as the picture is drawn";
    std::string body;
    for (int i = 0; i < 20000; ++i) body += std::to_string(i) + " 0 M 1 1 L St\n";  // a few chunks' worth
    g2.write(body);
    g2.write("%%Trailer\n%%EOF\n");
    g2.close();

    EXPECT_TRUE(eps_picture_saved());
    EXPECT_EQ(read_all("zquiver.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n" + body + "%%Trailer\n%%EOF\n");
    EXPECT_EQ(read_all("second name"), "the previous picture") << "the old file was replaced, not written into";
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"second name", "zquiver.eps"}));

    // The next picture starts empty.
    G2Writer next(begin_eps_picture());
    next.write("%!PS\n");
    next.close();
    EXPECT_EQ(read_all("zquiver.eps"), "%!PS\n");
}

TEST_F(EpsFileTest, AnythingButARegularFileIsLeftAloneAndReportedOncePerPicture) {
    const struct {
        const char* id;
        void (*make)();
        const char* said;
    } rows[] = {
        {"a link to a precious file", [] { symlink("precious", "zquiver.eps"); }, "is a symbolic link"},
        {"a link to nothing yet", [] { symlink("created through the link", "zquiver.eps"); }, "is a symbolic link"},
        {"a directory", [] { mkdir("zquiver.eps", 0755); }, "is a directory"},
        {"a FIFO", [] { mkfifo("zquiver.eps", 0644); }, "is not a regular file"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        WorkDir here;
        WorkDir::write("precious", "keep me");
        row.make();
        testing::internal::CaptureStderr();
        for (int picture = 0; picture < 2; ++picture) {
            G2Writer g2(begin_eps_picture());
            g2.write("%!PS-Adobe-3.0 EPSF-3.0\n");
            g2.write("%%Trailer\n%%EOF\n");
            g2.close();
            EXPECT_FALSE(eps_picture_saved());
        }
        const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStderr());
        ASSERT_EQ(lines.size(), 2u) << "one line per picture";
        EXPECT_EQ(lines[0], lines[1]);
        EXPECT_EQ(lines[0].rfind(std::string("zquiver: zquiver.eps ") + row.said, 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("this picture is not saved"), std::string::npos) << lines[0];
        EXPECT_EQ(read_all("precious"), "keep me");
        EXPECT_FALSE(WorkDir::exists("created through the link"));
        EXPECT_EQ(names_in(here.path()).size(), 2u) << "no temporary file left behind";
    }
}

TEST_F(EpsFileTest, ADirectoryThatTakesNoNewFile) {
    LockedDir locked(dir.path());
    if (!locked.ok()) GTEST_SKIP() << "cannot make a directory refuse new files here";
    testing::internal::CaptureStderr();
    G2Writer g2(begin_eps_picture());
    g2.write("%!PS-Adobe-3.0 EPSF-3.0\n");
    g2.close();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(eps_picture_saved());
    EXPECT_EQ(lines_of(err).size(), 1u) << err;
    EXPECT_NE(err.find("zquiver.eps cannot be created"), std::string::npos) << err;
}

// Limits the size of files this process writes, as a full disk would, until destroyed. A write
// beyond the limit then fails with EFBIG instead of raising SIGXFSZ. The limit holds for g2's
// private file too, so only the passing on is done under it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_handler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_handler_);
    }
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    sighandler_t previous_handler_ = SIG_DFL;
    bool ok_ = false;
};

TEST_F(EpsFileTest, AFailedWriteEndsThePictureWhereItFailed) {
    const std::string header = "%!PS-Adobe-3.0 EPSF-3.0\n";
    const std::string middle(10000, 'x');
    testing::internal::CaptureStderr();
    G2Writer g2(begin_eps_picture());
    g2.write(header);
    g2.put(middle);
    {
        FileSizeLimit full(4096);
        ASSERT_TRUE(full.ok());
        pass_eps_output();  // zquiver.eps stops at 4096 bytes
    }
    g2.write("after the gap, with space again\n");
    g2.write("%%Trailer\n%%EOF\n");
    g2.close();
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(eps_picture_saved());
    ASSERT_EQ(lines_of(err).size(), 1u) << err;
    EXPECT_NE(err.find("zquiver.eps cannot be written (File too large); this picture is not saved"), std::string::npos)
        << err;
    const std::string on_disk = read_all("zquiver.eps");
    EXPECT_EQ(on_disk, (header + middle).substr(0, 4096)) << "nothing written after the failure, no trailer";

    // The next picture is saved again.
    G2Writer next(begin_eps_picture());
    next.write(header);
    next.close();
    EXPECT_TRUE(eps_picture_saved());
    EXPECT_EQ(read_all("zquiver.eps"), header);
}

}  // namespace
