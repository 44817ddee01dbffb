// Export; see export.h.
#include "front/export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "front/files.h"

namespace {

std::string errno_text() { return std::strerror(errno); }

// gs reads a '%' in the output name as the start of a page-number format.
std::string escape_percent(const std::string& path) {
    std::string text;
    for (char c : path) {
        if (c == '%') text.push_back('%');
        text.push_back(c);
    }
    return text;
}

bool png_name(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower.ends_with(".png");
}

// The permissions the output gets: those of the file it replaces, or else those a newly
// created file would get.
mode_t output_mode(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string absolute_output(const std::string& output, std::string& absolute) {
    const std::size_t slash = output.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : output.substr(0, slash);
    const std::string name = slash == std::string::npos ? output : output.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return "cannot write " + output + ": it names no file";
    char full[PATH_MAX];
    struct stat st;
    if (realpath(dir.c_str(), full) == nullptr || stat(full, &st) != 0)
        return "cannot write " + output + ": cannot use the directory " + dir + ": " + errno_text();
    if (!S_ISDIR(st.st_mode)) return "cannot write " + output + ": " + dir + " is not a directory";
    absolute = full;
    if (!absolute.ends_with('/')) absolute.push_back('/');
    absolute += name;
    return "";
}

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

std::string export_picture(const ExportRequest& request) {
    std::string target;
    const std::string unusable = absolute_output(request.output, target);
    if (!unusable.empty()) return unusable;

    // gs writes a file of its own beside the output, so that the rename that puts it in place
    // stays on one file system. mkostemp creates it, so no earlier file of that name is reused.
    const std::string dir = target.substr(0, target.rfind('/') + 1);
    const std::string pattern = dir + ".zquiver-ctl-export.XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return "cannot create a file in " + dir + ": " + errno_text();
    close(fd);
    const std::string temp_path = temp.data();

    std::vector<std::string> args = gs_command(request.eps_path, temp_path, png_name(request.output), request.dpi);
    args[0] = request.program;
    std::string why;
    const int status = run_program(args, why);
    if (status != 0) {
        unlink(temp_path.c_str());  // whatever gs left there is not a picture
        if (status < 0) return why + " (ghostscript is needed for export: scripts/install-deps.sh installs it)";
        return "ghostscript failed (exit status " + std::to_string(status) + ") converting " + request.eps_path;
    }
    // The permissions are set only now: gs must be able to write the file whatever they are.
    if (chmod(temp_path.c_str(), output_mode(target)) != 0 || rename(temp_path.c_str(), target.c_str()) != 0) {
        const std::string failure = "cannot put the picture in place as " + target + ": " + errno_text();
        unlink(temp_path.c_str());
        return failure;
    }
    return "";
}

EpsState eps_state(const std::string& path) {
    const OpenedFile opened = open_regular(path, O_RDONLY, 0);
    if (opened.fd < 0) return opened.not_regular ? EpsState::not_a_file : EpsState::missing;
    const int fd = opened.fd;
    // g2 ends a closed file with "%%Trailer\n%%EOF\n"; look at the last bytes only.
    char tail[64];
    const off_t size = lseek(fd, 0, SEEK_END);
    const off_t start = size > off_t(sizeof tail) ? size - off_t(sizeof tail) : 0;
    ssize_t n = size > 0 ? pread(fd, tail, sizeof tail, start) : 0;
    close(fd);
    if (n <= 0) return EpsState::unfinished;
    std::string text(tail, static_cast<std::size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text.ends_with("%%EOF") ? EpsState::finished : EpsState::unfinished;
}

int run_program(const std::vector<std::string>& args, std::string& why) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The child reports a failed exec through this pipe; a successful exec closes it unwritten.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        why = std::string("cannot create a pipe: ") + std::strerror(errno);
        return -1;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        why = std::string("cannot start a process: ") + std::strerror(errno);
        close(report[0]);
        close(report[1]);
        return -1;
    }
    if (pid == 0) {
        close(report[0]);
        execvp(argv[0], argv.data());
        const int error = errno;
        ssize_t ignored = write(report[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    int exec_error = 0;
    ssize_t n;
    while ((n = read(report[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {}
    close(report[0]);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            why = std::string("cannot wait for ") + args[0] + ": " + std::strerror(errno);
            return -1;
        }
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
