// The parameter-file handshake.
//
// The front-end writes "zquiver-params.tmp"; we open it as soon as it exists, read it at once
// and delete it. A file that cannot be read to the end ends the program; a file that reads but
// describes no drawable picture is reported and dropped, and the picture in force stays.
#include "run/params.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "render/geometry.h"
#include "render/sampling.h"
#include "run/ending.h"
#include "run/sleep.h"
#include "run/state.h"

namespace {

FileIdentity open_identity;  // the file behind params_handle
FileIdentity undeleted;      // a file we read but could not delete; not read again while unchanged

// Deletes the file just read, and only that one: a writer may have renamed a newer file into
// place since it was opened (or rewritten it in place), and that one must stay for the next
// poll, unread files never being answered. The open descriptor keeps the read file's inode
// from being reused, so the same identity under the name means the same file. What remains is
// the moment between this comparison and the unlink: a rename landing exactly then still loses
// its file, as no system call removes a name only while it refers to a given inode.
void delete_params_file() {
    if (!same_file(identity_of(params_file_name), open_identity)) return;  // gone, or a newer file
    if (unlink(params_file_name) == 0 || errno == ENOENT) return;
    std::fprintf(stderr, "zquiver: cannot delete %s (%s); it will not be read again until it changes\n",
                 params_file_name, std::strerror(errno));
    undeleted = open_identity;
}

}  // namespace

bool try_open_params() {
    if (params_handle != nullptr) return true;
    // Non-blocking, so that a FIFO of that name cannot hold the program; anything but a
    // regular file is treated as absent.
    const int fd = open(params_file_name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || same_file(identity_of(st), undeleted)) {
        close(fd);
        return false;
    }
    std::FILE* file = fdopen(fd, "r");
    if (file == nullptr) {
        close(fd);
        return false;
    }
    open_identity = identity_of(st);
    params_handle = file;
    return true;
}

void wait_to_open() {
    while (!try_open_params()) {
        if (stop_signal() != 0) end_by_signal();
        sleep_us(poll_interval_us);
    }
}

bool read_params(ParamSet& next) {
    next = params;
    ParseFailure why;
    const ParseOutcome outcome = parse_params(params_handle, next, why);
    if (outcome != ParseOutcome::failed) delete_params_file();
    std::fclose(params_handle);
    params_handle = nullptr;

    // A file that cannot be read stays for the front-end to inspect; the picture drawn so far
    // is saved so that the EPS file on disk is complete.
    if (outcome == ParseOutcome::failed)
        end_program(exit_unreadable, (std::string(params_file_name) + " " + describe(why)).c_str());
    if (outcome == ParseOutcome::stop) end_program(exit_stopped, "");

    PlotGeometry unused;
    Refusal problem = derive_geometry(next, unused);
    if (problem.why.empty()) problem = sampling_problem(next);
    if (!problem.why.empty()) {
        report_unusable(problem.why);
        return false;
    }
    return true;
}

void put_in_force(const ParamSet& next) {
    params = next;
    compute_geometry();
}

void compute_geometry() { derive_geometry(params, geometry); }

void report_unusable(const std::string& why) {
    std::fprintf(stderr, "zquiver: %s ignored, the picture is unchanged: %s\n", params_file_name, why.c_str());
}
