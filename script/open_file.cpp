/*
 * Opens first and judges afterwards: the type is taken from the open descriptor, so it belongs to
 * the very file that will be read, and each refusal after the open closes that descriptor again.
 */
#include "script/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sorori {

std::string fileKind(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISDIR(mode)) return "a folder";
  return "not a regular file";
}

int openFileForReading(const char* path, std::string& why, StandardInput stdinOffered) {
  // Without O_NONBLOCK the open of a FIFO waits until some program opens it for writing.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    why = std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Saved before close(), which may overwrite errno.
    why = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    why = fileKind(st.st_mode) + ", not a regular file";
    if (stdinOffered == StandardInput::Offered) why += " (a stream is read from standard input: -)";
    ::close(fd);
    return -1;
  }
  // Non-blocking mode served only the open. If the flags cannot be read, the descriptor is
  // returned as it is.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

}  // namespace sorori
