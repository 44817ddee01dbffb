// The remembered picture; see state.h.
#include "front/state.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "front/files.h"

// A missing file means nothing is remembered yet; any other open failure is reported through the
// why that open_regular gives.
StateLoad load_state(const std::string& dir, ParamSet& out, std::string& why) {
    const std::string path = path_in(dir, state_name);
    const OpenedFile opened = open_regular(path, O_RDONLY, 0);
    if (opened.fd < 0) {
        if (opened.missing) return StateLoad::absent;
        why = opened.why;
        return StateLoad::unreadable;
    }
    // Once fdopen succeeds, fclose closes the descriptor too; only when it fails is the descriptor
    // closed by hand.
    std::FILE* file = fdopen(opened.fd, "r");
    if (file == nullptr) {
        why = path + ": " + std::strerror(errno);
        close(opened.fd);
        return StateLoad::unreadable;
    }
    // Parsing into a local copy keeps `out` untouched unless the whole file parses.
    ParamSet read{};
    ParseFailure failure;
    const ParseOutcome outcome = parse_params(file, read, failure);
    std::fclose(file);
    if (outcome == ParseOutcome::complete) {
        out = read;
        return StateLoad::loaded;
    }
    // A file that parses as a stop request (first value 0) is not a picture, so it counts as
    // unreadable.
    why = path + ": " + (outcome == ParseOutcome::stop ? std::string("its first value is 0") : describe(failure));
    return StateLoad::unreadable;
}

std::string save_state(const std::string& dir, const ParamSet& p) {
    return write_atomically(path_in(dir, state_name), format_params(p));
}
