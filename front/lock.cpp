// The directory's lock; see lock.h.
#include "front/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>

#include "front/files.h"
#include "run/param_file.h"

namespace {

std::string seconds_text(int32_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", ms / 1000.0);
    return text;
}

}  // namespace

std::string lock_directory(const std::string& dir, int32_t wait_ms, DirLock& lock) {
    unlock_directory(lock);
    const std::string path = path_in(dir, lock_name);
    // Never followed: a link planted under the name must not make us create or lock another file.
    const OpenedFile file = open_regular(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0644);
    if (file.fd < 0) {
        if (!file.not_regular && access(dir.c_str(), W_OK) != 0) return "";
        return "cannot lock " + dir + ": " + file.why;
    }
    bool held = false;
    wait_for(wait_ms, [&] {
        held = flock(file.fd, LOCK_EX | LOCK_NB) == 0;
        return held;
    });
    if (!held) {
        const pid_t holder = lock_holder(dir);
        close(file.fd);
        return "another command is working in " + dir +
               (holder > 0 ? " (pid " + std::to_string(holder) + ")" : std::string()) + " and has not finished within " +
               seconds_text(wait_ms) + "; try again when it has";
    }
    // Should this fail, only the holder's name is lost; the lock itself holds.
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(file.fd, 0) == 0) (void)!pwrite(file.fd, pid.data(), pid.size(), 0);
    lock.fd = file.fd;
    return "";
}

void unlock_directory(DirLock& lock) {
    if (lock.fd < 0) return;
    // Cleared first: a waiter that reads the file between our unlock and its own write must
    // not name us. The unlock is explicit, because a process started meanwhile may still
    // share the open file until it closes its inherited descriptors.
    (void)!ftruncate(lock.fd, 0);
    flock(lock.fd, LOCK_UN);
    close(lock.fd);
    lock.fd = -1;
}

pid_t lock_holder(const std::string& dir) {
    std::string text;
    if (!read_small_file(path_in(dir, lock_name), 32, text)) return 0;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    int32_t pid = 0;
    return parse_int_value(text, pid) && pid > 0 ? pid : 0;
}
