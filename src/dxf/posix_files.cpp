/*
 * Gives the DXF readers and writers their byte streams on POSIX descriptors and turns errno values
 * into the program's own errors. Opening yields an object that owns its descriptor and closes it
 * when destroyed. For a safe replacement, data goes to a temporary file from create_beside(), is
 * closed durably, and is then renamed over the target by replace(). That order matters: replace()
 * syncs the folder entry, not the file's contents.
 */
#include "dxf/posix_files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text.h"

namespace tav::dxf {
namespace {

// No case needs a break, since each helper throws. ENOENT depends on the direction: when reading,
// the file itself is missing; when creating, O_CREAT would have made it, so a folder in the path
// is missing.
[[noreturn]] void throw_errno(int e, bool reading) {
    switch (e) {
    case ENOENT: if (reading) throw_file_not_found(); throw_path_not_found();
    case ENOTDIR: throw_path_not_found();
    case EACCES: case EPERM: case EROFS: case ETXTBSY: throw_permission_denied();
    case ENOSPC: case EDQUOT: case EFBIG: throw_disk_full();
    case EMFILE: case ENFILE: throw_too_many_files();
    case EISDIR: case ENAMETOOLONG: case EINVAL: throw_path_access_error();
    default: throw_device_error();
    }
}

class PosixInput : public InputFile {
public:
    explicit PosixInput(int fd) : fd_(fd) {}
    ~PosixInput() override { ::close(fd_); }
    size_t read(char* data, size_t size) override {
        for (;;) {
            const ssize_t n = ::read(fd_, data, size);
            if (n >= 0) return static_cast<size_t>(n);
            // A signal can interrupt the call before any byte arrives, so EINTR repeats it. A
            // return of 0 is left to mean the end of the input.
            if (errno != EINTR) throw_errno(errno, true);
        }
    }

private:
    int fd_;
};

class PosixOutput : public OutputFile {
public:
    // cut: what lies behind the data written is cut off at the end.
    explicit PosixOutput(int fd, bool cut = false) : fd_(fd), cut_(cut) {}
    ~PosixOutput() override {
        if (fd_ < 0) return;
        if (cut_) (void)::ftruncate(fd_, static_cast<off_t>(written_));
        ::close(fd_);
    }
    void write(const char* data, size_t size) override {
        while (size > 0) {
            // The system may accept fewer bytes than asked, so the loop goes on with the rest.
            const ssize_t n = ::write(fd_, data, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                throw_errno(errno, false);
            }
            data += n;
            size -= static_cast<size_t>(n);
            written_ += static_cast<uint64_t>(n);
        }
    }
    void sync() override {
        if (::fsync(fd_) != 0) throw_errno(errno, false);
    }
    void close(bool durable) override {
        const int fd = fd_;
        // Cleared before anything can throw, so that the destructor does not close the descriptor
        // a second time.
        fd_ = -1;
        // Writing 10 bytes over an old file of 25 leaves 15 stale ones; cutting at written_
        // removes them.
        if (cut_ && ::ftruncate(fd, static_cast<off_t>(written_)) != 0) {
            const int e = errno;
            ::close(fd);
            throw_errno(e, false);
        }
        const bool synced = !durable || ::fsync(fd) == 0;
        // Saved because close() may overwrite errno; a failed sync is reported ahead of a failed
        // close.
        const int e = errno;
        if (::close(fd) != 0 && synced) throw_errno(errno, false);
        if (!synced) throw_errno(e, false);
    }

private:
    int fd_;
    bool cut_;
    uint64_t written_ = 0;
};

// "/a/b.dxf" gives "/a", "/b.dxf" gives "/", and a bare "b.dxf" gives ".".
std::string folder_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

std::unique_ptr<InputFile> PosixFileSystem::open_read(const std::u16string& path) {
    const int fd = ::open(u16_to_utf8(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw_errno(errno, true);
    return std::make_unique<PosixInput>(fd);
}

std::unique_ptr<OutputFile> PosixFileSystem::create(const std::u16string& path) {
    // Written over and cut behind the new data rather than emptied first (see WinFileSystem::create).
    const int fd = ::open(u16_to_utf8(path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw_errno(errno, false);
    return std::make_unique<PosixOutput>(fd, true);
}

std::unique_ptr<OutputFile> PosixFileSystem::create_beside(const std::u16string& beside,
                                                           std::u16string& temp_path) {
    // Sharing the target's folder keeps both names on one file system, which rename() requires.
    // mkstemp() fills in the X's in place.
    std::string name = u16_to_utf8(beside) + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) throw_errno(errno, false);
    // mkstemp makes the file private; give it the permissions a plain new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    temp_path = utf8_to_u16(name);
    return std::make_unique<PosixOutput>(fd);
}

void PosixFileSystem::replace(const std::u16string& from, const std::u16string& to) {
    const std::string target = u16_to_utf8(to);
    if (::rename(u16_to_utf8(from).c_str(), target.c_str()) != 0) throw_errno(errno, false);
    // Syncing the folder makes the new name survive a crash. It is best effort, as the rename has
    // already happened.
    const int dir = ::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// The path conversion may throw, which must not leave a noexcept function; a failed unlink is
// ignored too.
void PosixFileSystem::remove(const std::u16string& path) noexcept {
    try {
        ::unlink(u16_to_utf8(path).c_str());
    } catch (...) {
    }
}

}  // namespace tav::dxf

namespace tav::dxf {

// Device and inode identify a file, so links and different spellings of one path match. A path
// that cannot be examined, such as one not created yet, gives false.
bool PosixFileSystem::same_file(const std::u16string& a, const std::u16string& b) {
    struct stat x {}, y {};
    if (::stat(u16_to_utf8(a).c_str(), &x) != 0 || ::stat(u16_to_utf8(b).c_str(), &y) != 0) return false;
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

}  // namespace tav::dxf
