// SPDX-License-Identifier: MIT
#include "corvalen/xmlprops/FileSaver.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "corvalen/Error.h"
#include "corvalen/xmlprops/XmlDocument.h"

namespace corvalen::xmlprops {

namespace {

// Temporary names are ".corvalen-<pid>-<n>.save": as short for a long name as for a short
// one, so any name the file system takes can be saved.
constexpr std::string_view kTempPrefix = ".corvalen-";
constexpr std::string_view kTempSuffix = ".save";
constexpr int kMaxLinks = 40;

[[noreturn]] void RaiseSave(const std::string& path, int error) {
  // One line: a line break in the name is shown as a space.
  std::string shown = path.substr(0, path.find('\0'));
  for (char& c : shown) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  throw Error(kErrDom, "ファイルに保存できません。\r\n" + shown + ": " + std::strerror(error));
}

class Fd {
 public:
  explicit Fd(int fd = -1) noexcept : m_fd(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(); }
  void Reset(int fd = -1) noexcept {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
  }
  int Get() const noexcept { return m_fd; }
  int Release() noexcept { return std::exchange(m_fd, -1); }

 private:
  int m_fd;
};

bool WriteAll(int fd, std::string_view data, off_t offset) {
  while (!data.empty()) {
    const ssize_t n = ::pwrite(fd, data.data(), data.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The file the path finally names: links are followed, a relative one from its own folder.
// The last one may name a file that does not exist yet.
std::string FinalTarget(const std::string& path) {
  std::string target = path;
  for (int links = 0;; ++links) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) {
      if (errno == ENOENT) return target;
      RaiseSave(path, errno);
    }
    if (!S_ISLNK(info.st_mode)) return target;
    if (links == kMaxLinks) RaiseSave(path, ELOOP);
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n < 0) RaiseSave(path, errno);
    link.resize(static_cast<std::size_t>(n));
    target = link.front() == '/' ? link : Join(FolderOf(target), link);
  }
}

// Removes the temporary files in the folder whose saving process is gone.
void RemoveStaleTemps(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entryName(entry->d_name);
    if (entryName.size() <= kTempPrefix.size() + kTempSuffix.size() ||
        entryName.substr(0, kTempPrefix.size()) != kTempPrefix ||
        entryName.substr(entryName.size() - kTempSuffix.size()) != kTempSuffix) {
      continue;
    }
    const std::string rest(entryName.substr(kTempPrefix.size()));
    char* end = nullptr;
    const long pid = std::strtol(rest.c_str(), &end, 10);
    if (pid <= 0 || *end != '-') continue;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      (void)::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

std::string TempName(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  return Join(folder, std::string(kTempPrefix) + std::to_string(::getpid()) + "-" +
                          std::to_string(counter++) + std::string(kTempSuffix));
}

// Opens a named temporary file beside the target; -1 with errno when the folder refuses.
int OpenNamedTemp(const std::string& folder, std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = TempName(folder);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// An unnamed file gets its name through /proc, which a chroot or a container may lack; the
// content then goes to a named temporary file from the start.
bool CanNameUnnamedFiles() { return ::access("/proc/self/fd", X_OK) == 0; }

void SyncFolder(const std::string& folder) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) (void)::fsync(dir.Get());
}

// Gives the complete content its final name. An unnamed file is linked under a temporary
// name first: rename is what replaces atomically.
void Publish(const std::string& path, const std::string& target, Fd& fd, bool unnamed,
             std::string& temp, const std::string& folder) {
  if (unnamed) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd.Get());
    for (int attempt = 0;; ++attempt) {
      temp = TempName(folder);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
      if (errno != EEXIST || attempt == 100) {
        temp.clear();  // the name is someone else's
        RaiseSave(path, errno);
      }
    }
  }
  if (::close(fd.Release()) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
    RaiseSave(path, errno);
  }
}

// Not atomic: a crash while it runs can leave the file partly new (a new head on the old
// tail, or the reserved space still zero). Everything else is done to keep that window
// short: the space is reserved first, the content written in one pass, then synced.
void WriteInPlace(const std::string& path, const std::string& target, std::string_view bytes) {
  Fd fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
  if (fd.Get() < 0) RaiseSave(path, errno);
  struct stat old {};
  if (::fstat(fd.Get(), &old) != 0) RaiseSave(path, errno);
  const auto size = static_cast<off_t>(bytes.size());
  if (size > 0) {
    // Reserved before the old content is touched: without the space, nothing is changed.
    const int error = ::posix_fallocate(fd.Get(), 0, size);
    if (error != 0) {
      struct stat now {};
      if (::fstat(fd.Get(), &now) == 0 && now.st_size != old.st_size) {
        if (::ftruncate(fd.Get(), old.st_size) != 0) {
          // The reservation stays; the old content before it is whole either way.
        }
      }
      RaiseSave(path, error);
    }
  }
  if (!WriteAll(fd.Get(), bytes, 0) || ::ftruncate(fd.Get(), size) != 0 || ::fsync(fd.Get()) != 0) {
    RaiseSave(path, errno);
  }
  if (::close(fd.Release()) != 0) RaiseSave(path, errno);
}

// A FIFO, a device or anything else that is not a regular file is written to as a stream, never
// replaced. Opened without blocking (a FIFO without a reader is refused at once), then
// written normally.
void WriteThrough(const std::string& path, const std::string& target, std::string_view bytes) {
  Fd fd(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0) RaiseSave(path, errno);
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) RaiseSave(path, errno);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd.Get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseSave(path, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd.Release()) != 0) RaiseSave(path, errno);
}

}  // namespace

void FileSaver::Save(const std::string& path, std::string_view bytes) {
  if (path.empty()) RaiseSave(path, ENOENT);
  // The system would take the name only up to the NUL: another file than the one named.
  if (path.find('\0') != std::string::npos) RaiseSave(path, EINVAL);
  const std::string target = FinalTarget(path);
  const std::string folder = FolderOf(target);

  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  // A file its user may not write is not replaced, as a plain write would refuse it (root
  // may write any file, and access() with the effective ids answers so).
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    RaiseSave(path, errno);
  }
  if (exists && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode)) {
    WriteThrough(path, target, bytes);
    return;
  }
  RemoveStaleTemps(folder);

  std::string temp;
  bool unnamed = CanNameUnnamedFiles();
  Fd fd(unnamed ? ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1);
  if (!unnamed || (fd.Get() < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))) {
    unnamed = false;
    fd.Reset(OpenNamedTemp(folder, temp));
  }
  if (fd.Get() < 0) {
    const int error = errno;
    if (exists && S_ISREG(old.st_mode) && (error == EACCES || error == EPERM)) {
      WriteInPlace(path, target, bytes);
      return;
    }
    RaiseSave(path, error);
  }

  struct Cleanup {
    const std::string& temp;
    bool armed = true;
    ~Cleanup() {
      if (armed && !temp.empty()) ::unlink(temp.c_str());
    }
  } cleanup{temp};
  if (exists) {
    // Owner first: changing it may clear the set-id bits that the mode then restores.
    // A member of the file's group who is not its owner may still give it that group.
    if (::fchown(fd.Get(), old.st_uid, old.st_gid) != 0) {
      if (errno != EPERM) RaiseSave(path, errno);
      if (::fchown(fd.Get(), static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM) {
        RaiseSave(path, errno);
      }
    }
    if (::fchmod(fd.Get(), old.st_mode & 07777) != 0) RaiseSave(path, errno);
  }
  if (!WriteAll(fd.Get(), bytes, 0) || ::fsync(fd.Get()) != 0) RaiseSave(path, errno);
  Publish(path, target, fd, unnamed, temp, folder);
  cleanup.armed = false;
  // The rename itself reaches the disk with the folder.
  SyncFolder(folder);
}

}  // namespace corvalen::xmlprops
