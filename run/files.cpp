// File identities.
#include "run/files.h"

FileIdentity identity_of(const struct stat& st) { return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim}; }

FileIdentity identity_of(const std::string& path) {
    struct stat st;
    // When stat fails, whatever the cause, the result is the empty identity, whose exists is
    // false.
    if (stat(path.c_str(), &st) != 0) return {};
    return identity_of(st);
}

bool same_file(const FileIdentity& a, const FileIdentity& b) {
    // Two absent names never match, because each side must exist; a rewrite that keeps the size
    // still differs by its nanosecond modification time.
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}
