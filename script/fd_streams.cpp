/*
 * Moves bytes between a descriptor and a 64 KiB buffer: reading refills it once it is used up, and
 * drain() empties it when it is full, on sync and at destruction. An interrupted call is repeated;
 * other failures are thrown.
 */
#include "script/fd_streams.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace sorori {

FdInput::int_type FdInput::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  for (;;) {
    const ssize_t n = ::read(fd_, buf_.data(), buf_.size());
    if (n > 0) {
      setg(buf_.data(), buf_.data(), buf_.data() + n);
      // to_int_type keeps a byte 0xFF distinct from eof.
      return traits_type::to_int_type(buf_[0]);
    }
    if (n == 0) return traits_type::eof();
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "read");
  }
}

FdOutput::FdOutput(int fd) : fd_(fd) { setp(buf_.data(), buf_.data() + buf_.size()); }

FdOutput::~FdOutput() {
  // Whoever cared about a failed write has called pubsync() already.
  try {
    drain();
  } catch (const std::system_error&) {
  }
}

void FdOutput::drain() {
  const char* p = pbase();
  while (p < pptr()) {
    const ssize_t n = ::write(fd_, p, static_cast<std::size_t>(pptr() - p));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      // Drops the unwritten bytes, so the destructor does not try them again.
      setp(buf_.data(), buf_.data() + buf_.size());
      throw std::system_error(error, std::generic_category(), "write");
    }
    // write() may take only part, say 1000 of 4096 bytes; the loop sends the rest.
    p += n;
  }
  setp(buf_.data(), buf_.data() + buf_.size());
}

FdOutput::int_type FdOutput::overflow(int_type c) {
  drain();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int FdOutput::sync() {
  drain();
  return 0;
}

}  // namespace sorori
