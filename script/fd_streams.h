#pragma once

#include <array>
#include <streambuf>

namespace sorori {

// Stream buffers over a POSIX file descriptor that fail loudly: a read or write the
// system refuses throws std::system_error carrying its reason, where the standard file
// streams would only set a flag (and a failed read would look like the end of the file).
// Neither closes the descriptor.
class FdInput : public std::streambuf {
 public:
  explicit FdInput(int fd) : fd_(fd) {}

 protected:
  int_type underflow() override;

 private:
  int fd_;
  std::array<char, 65536> buf_{};
};

class FdOutput : public std::streambuf {
 public:
  explicit FdOutput(int fd);
  ~FdOutput() override;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  void drain();  // writes out what is buffered; throws when the system refuses

  int fd_;
  std::array<char, 65536> buf_{};
};

}  // namespace sorori
