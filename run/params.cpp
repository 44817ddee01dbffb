// The parameter-file handshake and the stop sequence.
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

#include "render/devices.h"
#include "render/geometry.h"
#include "render/sampling.h"
#include "run/sleep.h"
#include "run/state.h"

namespace {

FileIdentity open_identity;  // the file behind params_handle
FileIdentity undeleted;      // a file we read but could not delete; not read again while unchanged

// Deletes the file just read. Should that fail, the same file would be found and read again
// at every poll, so it is reported once and then ignored until it changes or is replaced.
void delete_params_file() {
    if (std::remove(params_file_name) == 0 || errno == ENOENT) return;
    std::fprintf(stderr, "zquiver: cannot delete %s (%s); it will not be read again until it changes\n",
                 params_file_name, std::strerror(errno));
    undeleted = open_identity;
}

}  // namespace

bool try_open_params() {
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
    while (!try_open_params()) sleep_us(poll_interval_us);
}

bool read_params() {
    ParamSet next = params;
    ParseFailure why;
    const ParseOutcome outcome = parse_params(params_handle, next, why);
    std::fclose(params_handle);
    params_handle = nullptr;

    if (outcome == ParseOutcome::failed) {
        // The file stays for the front-end to inspect; the picture drawn so far is saved so
        // that the EPS file on disk is complete.
        std::fprintf(stderr, "zquiver: %s %s\n", params_file_name, describe(why).c_str());
        finish_eps();
        std::exit(EXIT_FAILURE);
    }
    delete_params_file();
    if (outcome == ParseOutcome::stop) {
        params.keep_running = 0;
        stop_program();
    }

    PlotGeometry unused;
    Refusal problem = derive_geometry(next, unused);
    if (problem.why.empty()) problem = sampling_problem(next);
    if (!problem.why.empty()) {
        std::fprintf(stderr, "zquiver: %s ignored, the picture is unchanged: %s\n", params_file_name,
                     problem.why.c_str());
        return false;
    }
    params = next;
    return true;
}

void compute_geometry() { derive_geometry(params, geometry); }

void stop_program() {
    close_devices();
    std::exit(EXIT_SUCCESS);
}
