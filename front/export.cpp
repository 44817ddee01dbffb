// Export; see export.h.
#include "front/export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "front/files.h"
#include "front/plotter.h"
#include "run/exit_status.h"
#include "run/files.h"

namespace {

// Reads errno as it stands, so it must be called before anything else that can change errno.
std::string errno_text() { return std::strerror(errno); }

// gs reads a '%' in the output name as the start of a page-number format.
std::string escape_percent(const std::string& path) {
    // Each '%' is doubled, so "a%b.png" becomes "a%%b.png".
    std::string text;
    for (char c : path) {
        if (c == '%') text.push_back('%');
        text.push_back(c);
    }
    return text;
}

bool png_name(const std::string& name) {
    std::string lower = name;
    // Only ASCII letters are lowered, so "PLOT.PNG" counts as PNG; every other name is exported as
    // PDF.
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower.ends_with(".png");
}

// The permissions the output gets: those of the file it replaces, or else those a newly
// created file would get.
mode_t output_mode(const std::string& path) {
    struct stat st;
    // lstat does not follow a symbolic link, so a link at the path is not a regular file here and
    // gets the default mode.
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    // umask can only be read by setting it, so it is set to 0 and put straight back; with a mask
    // of 022 the result is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The line of ghostscript's output that names its error ("Error: /undefined in foo"), else its
// first line; "" when it said nothing.
std::string first_error(const std::string& output) {
    std::istringstream lines(output);
    std::string line, first;
    while (std::getline(lines, line)) {
        if (first.empty() && !line.empty()) first = line;
        // An error line is returned even when an earlier line was chosen as first; both are cut to
        // 200 characters.
        if (line.find("Error:") != std::string::npos) return line.substr(0, 200);
    }
    return first.substr(0, 200);
}

// Up to `limit` bytes of the open file `fd` from `offset` on.
std::string read_at(int fd, off_t offset, std::size_t limit) {
    std::string text(limit, '\0');
    std::size_t done = 0;
    while (done < limit) {
        // pread leaves the file offset alone and is retried on EINTR; end of file or an error ends
        // the loop and the string is shortened to what arrived.
        const ssize_t n = pread(fd, text.data() + done, limit - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    text.resize(done);
    return text;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Dropping a trailing CR lets files with CRLF line ends pass the same exact comparisons.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The header: "%!PS-Adobe-N EPSF-N", then comments, among them a bounding box of positive size.
std::string header_problem(const std::string& head) {
    const std::vector<std::string> lines = lines_of(head);
    if (lines.empty() || lines[0].rfind("%!PS-Adobe-", 0) != 0 || lines[0].find(" EPSF-") == std::string::npos)
        return "it does not begin with an EPS header (%!PS-Adobe-... EPSF-...)";
    // Only the run of "%%" lines directly after the first line is searched, up to %%EndComments,
    // and only within the 4096 bytes read.
    for (std::size_t i = 1; i < lines.size() && lines[i].rfind("%%", 0) == 0 && lines[i] != "%%EndComments"; ++i) {
        if (lines[i].rfind("%%BoundingBox:", 0) != 0) continue;
        std::istringstream box(lines[i].substr(14));
        long long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // Only the first %%BoundingBox line decides; "0 0 612 792" passes, while "0 0 0 10",
        // "(atend)" or a short line fails.
        if (box >> x0 >> y0 >> x1 >> y1 && x1 > x0 && y1 > y0) return "";
        break;
    }
    return "it has no bounding box of positive size in its header";
}

// The end: the last page's showpage, then only comments up to %%Trailer and %%EOF. A file cut
// short and given a trailer ends in the middle of its drawing instead.
std::string tail_problem(const std::string& tail) {
    // Works backwards from the end: blank lines, %%EOF, blank lines, %%Trailer, then any further
    // comments or blanks, and what is left last must be exactly "showpage".
    std::vector<std::string> lines = lines_of(tail);
    const auto drop_blank = [&] {
        while (!lines.empty() && lines.back().find_first_not_of(" \t") == std::string::npos) lines.pop_back();
    };
    drop_blank();
    if (lines.empty() || lines.back() != "%%EOF") return "it does not end with %%EOF";
    lines.pop_back();
    drop_blank();
    if (lines.empty() || lines.back() != "%%Trailer") return "it has no %%Trailer before its %%EOF";
    while (!lines.empty() && (lines.back().rfind("%%", 0) == 0 || lines.back().find_first_not_of(" \t") == std::string::npos))
        lines.pop_back();
    if (lines.empty() || lines.back() != "showpage") return "it is cut short: its last page does not end before the trailer";
    return "";
}

}  // namespace

// Checks run from cheapest to costliest: existence, then the %%EOF state, then the run record in
// the picture's directory, then the header and tail of the contents, and last whether the file is
// the one that record saw. It returns "" when none of them objects. The directory is taken from
// the path: "pic.eps" gives ".", "/pic.eps" gives "/", "a/b.eps" gives "a".
std::string picture_problem(const std::string& path) {
    const EpsState state = eps_state(path);
    if (state == EpsState::missing) return "there is no picture to export: " + path + " does not exist";
    if (state == EpsState::not_a_file) return "there is no picture to export: " + path + " is not a regular file";
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (state == EpsState::unfinished)
        return path + " is not finished yet (it has no %%EOF): the plotter completes it when it stops" +
               (find_plotter(dir) != 0 ? "; stop it first" : ", and the one that wrote it did not");
    const RunRecord record = read_run_record(dir);
    // Only a normal exit with exit_not_saved counts here; a plotter killed by a signal is left to
    // the content checks.
    if (record.present && record.ended && record.signal == 0 && record.exit_status == exit_not_saved)
        return "the plotter could not write " + path + " completely: it ended with " + how_it_ended(record);

    const OpenedFile file = open_regular(path, O_RDONLY, 0);
    if (file.fd < 0) return "cannot read " + path + ": " + file.why;
    struct stat st;
    std::string problem;
    if (fstat(file.fd, &st) != 0) {
        problem = "cannot read " + path + ": " + std::strerror(errno);
    } else {
        constexpr std::size_t head_size = 4096, tail_size = 512;
        problem = header_problem(read_at(file.fd, 0, head_size));
        if (problem.empty()) {
            // The last 512 bytes, or the whole file when it is smaller, so in a short file the
            // head and tail overlap.
            const off_t start = st.st_size > off_t(tail_size) ? st.st_size - off_t(tail_size) : 0;
            problem = tail_problem(read_at(file.fd, start, tail_size));
        }
        if (!problem.empty()) problem = path + " is not a whole EPS picture: " + problem;
        else if (record.present && record.ended && record.eps_known && record.eps.exists && !record.eps_written &&
                 same_file(record.eps, identity_of(st)))
            problem = path + " holds an earlier picture: the plotter that ran last (pid " + std::to_string(record.pid) +
                      ") did not write it";
        else if (record.present && record.ended && record.eps_known && !same_file(record.eps, identity_of(st)))
            problem = path + " is not the picture the plotter finished: it has been changed since (" +
                      (record.eps.exists ? std::to_string(static_cast<long long>(record.eps.size)) + " bytes then, "
                                         : std::string("none then, ")) +
                      std::to_string(static_cast<long long>(st.st_size)) + " now)";
    }
    // Every path after a successful open passes through here, so the descriptor is always closed.
    close(file.fd);
    return problem;
}

// Returns "" when the output looks like a complete picture, or else a short reason.
std::string output_problem(const std::string& path, bool png) {
    const OpenedFile file = open_regular(path, O_RDONLY, 0);
    if (file.fd < 0) return "no file";
    struct stat st;
    const bool sized = fstat(file.fd, &st) == 0;
    const std::string head = read_at(file.fd, 0, 24);
    const std::string tail = sized && st.st_size > 32 ? read_at(file.fd, st.st_size - 32, 32) : head;
    close(file.fd);
    // A failed fstat is reported as an empty output.
    if (!sized || st.st_size == 0) return "the output is empty";
    if (png) {
        // The signature, then the IHDR chunk: length 13, "IHDR", width and height, big-endian.
        if (head.size() < 24 || head.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || head.compare(12, 4, "IHDR") != 0)
            return "the output is not a PNG";
        const auto be32 = [&](std::size_t at) {
            uint32_t v = 0;
            // Big-endian: bytes 00 00 02 80 give 640.
            for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(head[at + i]);
            return v;
        };
        if (be32(16) == 0 || be32(20) == 0) return "the PNG has no pixels";
        return "";
    }
    if (head.rfind("%PDF-", 0) != 0) return "the output is not a PDF";
    std::string end = tail;
    while (!end.empty() && (end.back() == '\n' || end.back() == '\r' || end.back() == ' ')) end.pop_back();
    if (!end.ends_with("%%EOF")) return "the PDF is not complete";
    return "";
}

// Only the directory is resolved with realpath, so it must exist, while the last name is kept as
// given; on any failure `absolute` is left untouched. With the current directory /home/x,
// "out/pic.png" becomes "/home/x/out/pic.png".
std::string absolute_output(const std::string& output, std::string& absolute) {
    const std::size_t slash = output.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : output.substr(0, slash);
    const std::string name = slash == std::string::npos ? output : output.substr(slash + 1);
    // An output ending in '/' leaves an empty name.
    if (name.empty() || name == "." || name == "..") return "cannot write " + output + ": it names no file";
    char full[PATH_MAX];
    struct stat st;
    if (realpath(dir.c_str(), full) == nullptr || stat(full, &st) != 0)
        return "cannot write " + output + ": cannot use the directory " + dir + ": " + errno_text();
    // realpath also succeeds on a regular file, so the directory test is still needed.
    if (!S_ISDIR(st.st_mode)) return "cannot write " + output + ": " + dir + " is not a directory";
    absolute = full;
    if (!absolute.ends_with('/')) absolute.push_back('/');
    absolute += name;
    return "";
}

// The first argument is a placeholder that export_picture overwrites with request.program; dpi is
// used only for PNG.
std::vector<std::string> gs_command(const std::string& eps_path, const std::string& gs_output, bool png, int32_t dpi) {
    std::vector<std::string> args = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop"};
    if (png) {
        args.insert(args.end(), {"-sDEVICE=png16m", "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4",
                                 "-r" + std::to_string(dpi)});
    } else {
        args.push_back("-sDEVICE=pdfwrite");
    }
    // A name that starts with neither '|' nor '%' is a plain file to gs; an absolute one
    // always starts with '/', and anything else is anchored at the current directory.
    const std::string anchored = gs_output.starts_with('/') ? gs_output : "./" + gs_output;
    args.push_back("-sOutputFile=" + escape_percent(anchored));
    args.push_back(eps_path);
    return args;
}

// Resolves the target, checks the picture, creates a temporary file beside the target, runs gs
// into it, checks what it wrote, sets its mode and renames it over the target. Returns "" on
// success, or else the reason, and once the temporary file exists every failure path unlinks it.
std::string export_picture(const ExportRequest& request) {
    std::string target;
    const std::string unusable = absolute_output(request.output, target);
    if (!unusable.empty()) return unusable;
    const std::string damaged = picture_problem(request.eps_path);
    if (!damaged.empty()) return damaged;

    // gs writes a file of its own beside the output, so that the rename that puts it in place
    // stays on one file system. mkostemp creates it, so no earlier file of that name is reused.
    const std::string dir = target.substr(0, target.rfind('/') + 1);
    const std::string pattern = dir + ".zquiver-ctl-export.XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return "cannot create a file in " + dir + ": " + errno_text();
    // The descriptor is not needed because gs opens the file by name.
    close(fd);
    const std::string temp_path = temp.data();

    const bool png = png_name(request.output);
    std::vector<std::string> args = gs_command(request.eps_path, temp_path, png, request.dpi);
    args[0] = request.program;
    std::string why, said;
    const int status = run_program(args, why, &said);
    if (status != 0) {
        unlink(temp_path.c_str());  // whatever gs left there is not a picture
        // A negative status means the program could not be run or was killed by a signal; why says
        // which.
        if (status < 0) return why + " (ghostscript is needed for export: scripts/install-deps.sh installs it)";
        const std::string error = first_error(said);
        return request.eps_path + " is damaged: ghostscript cannot convert it (exit status " + std::to_string(status) +
               (error.empty() ? "" : ": " + error) + ")";
    }
    const std::string no_picture = output_problem(temp_path, png);
    if (!no_picture.empty()) {
        unlink(temp_path.c_str());
        return request.eps_path + " is damaged: ghostscript made no picture of it (" + no_picture + ")";
    }
    // The permissions are set only now: gs must be able to write the file whatever they are.
    if (chmod(temp_path.c_str(), output_mode(target)) != 0 || rename(temp_path.c_str(), target.c_str()) != 0) {
        // The message is built before unlink so that errno still holds the error from chmod or
        // rename.
        const std::string failure = "cannot put the picture in place as " + target + ": " + errno_text();
        unlink(temp_path.c_str());
        return failure;
    }
    return "";
}

EpsState eps_state(const std::string& path) {
    const OpenedFile opened = open_regular(path, O_RDONLY, 0);
    // open_regular tells an object that is not a regular file apart from a path that cannot be
    // opened at all.
    if (opened.fd < 0) return opened.not_regular ? EpsState::not_a_file : EpsState::missing;
    const int fd = opened.fd;
    // g2 ends a closed file with "%%Trailer\n%%EOF\n"; look at the last bytes only.
    char tail[64];
    const off_t size = lseek(fd, 0, SEEK_END);
    const off_t start = size > off_t(sizeof tail) ? size - off_t(sizeof tail) : 0;
    ssize_t n = size > 0 ? pread(fd, tail, sizeof tail, start) : 0;
    close(fd);
    // An empty file or a failed read counts as unfinished.
    if (n <= 0) return EpsState::unfinished;
    std::string text(tail, static_cast<std::size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text.ends_with("%%EOF") ? EpsState::finished : EpsState::unfinished;
}

// Returns the program's exit status, or -1 with the reason in why when it cannot be started,
// waited for, or run, or when it is killed by a signal. When output is given, its stdout and
// stderr are captured together.
int run_program(const std::vector<std::string>& args, std::string& why, std::string* output) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The child reports a failed exec through this pipe; a successful exec closes it unwritten.
    int report[2];
    // Because the pipe is close-on-exec, a successful exec closes the child's write end, so the
    // parent reads end of file, while a failed exec writes errno into it.
    if (pipe2(report, O_CLOEXEC) != 0) {
        why = std::string("cannot create a pipe: ") + std::strerror(errno);
        return -1;
    }
    int said[2] = {-1, -1};
    if (output != nullptr && pipe2(said, O_CLOEXEC) != 0) {
        why = std::string("cannot create a pipe: ") + std::strerror(errno);
        close(report[0]);
        close(report[1]);
        return -1;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        why = std::string("cannot start a process: ") + std::strerror(errno);
        for (int fd : {report[0], report[1], said[0], said[1]})
            if (fd >= 0) close(fd);
        return -1;
    }
    if (pid == 0) {
        close(report[0]);
        if (output != nullptr) {
            // dup2 clears close-on-exec on the copies.
            dup2(said[1], STDOUT_FILENO);
            dup2(said[1], STDERR_FILENO);
        }
        execvp(argv[0], argv.data());
        const int error = errno;
        // Exit status 127 is never returned, because the errno in the pipe is checked first.
        ssize_t ignored = write(report[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    // The parent's own write end must be closed, or the read below would never see end of file.
    close(report[1]);
    if (output != nullptr) {
        // Read to the end, so that the program never blocks on a full pipe; kept up to a limit.
        close(said[1]);
        constexpr std::size_t output_limit = 64 * 1024;
        output->clear();
        char chunk[4096];
        for (;;) {
            const ssize_t got = read(said[0], chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            // Reading continues past the 64 KiB limit, but the excess is discarded.
            if (output->size() < output_limit)
                output->append(chunk, std::min(static_cast<std::size_t>(got), output_limit - output->size()));
        }
        close(said[0]);
    }
    int exec_error = 0;
    ssize_t n;
    // The pipe is read only after the output is drained, so a program that fills the output pipe
    // cannot block on it.
    while ((n = read(report[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {}
    close(report[0]);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            why = std::string("cannot wait for ") + args[0] + ": " + std::strerror(errno);
            return -1;
        }
    // Four bytes means exec failed, and the errno it sent is reported.
    if (n == static_cast<ssize_t>(sizeof exec_error)) {
        why = "cannot run " + args[0] + ": " + std::strerror(exec_error);
        return -1;
    }
    if (WIFSIGNALED(status)) {
        why = args[0] + " was killed by signal " + std::to_string(WTERMSIG(status));
        return -1;
    }
    return WEXITSTATUS(status);
}
