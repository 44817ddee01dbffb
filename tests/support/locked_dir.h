// A directory in which nothing can be created or deleted, for root as for anyone else: an
// immutable directory for root (who passes every permission check), one without write
// permission for anyone else. Undone on destruction.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

class LockedDir {
public:
    explicit LockedDir(const std::string& path) : path_(path) {
        if (geteuid() != 0) {
            ok_ = chmod(path.c_str(), 0555) == 0;
            return;
        }
        fd_ = open(path.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        ok_ = fd_ >= 0 && ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0;
        flags |= FS_IMMUTABLE_FL;
        ok_ = ok_ && ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ~LockedDir() {
        if (fd_ >= 0) {
            int flags = 0;
            ioctl(fd_, FS_IOC_GETFLAGS, &flags);
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(fd_, FS_IOC_SETFLAGS, &flags);
            close(fd_);
        } else {
            chmod(path_.c_str(), 0755);
        }
    }
    bool ok() const { return ok_; }

private:
    std::string path_;
    int fd_ = -1;
    bool ok_ = false;
};
