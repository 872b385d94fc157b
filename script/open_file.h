#pragma once

#include <sys/types.h>

#include <string>

namespace sorori {

// What a file that is not a regular one is, for a message: "a FIFO", "a socket",
// "a character device", "a block device", "a folder"; empty for a regular file.
std::string fileKind(mode_t mode);

// Whether the program reads a scenario from standard input (`-`) too, for the word that
// refuses a stream.
enum class StandardInput { Offered, NotOffered };

// Opens `path` for reading a scenario from it, never waiting on another program: a FIFO,
// a socket or a device is refused before anything is read (opening a FIFO nobody writes
// to, or reading a terminal, would wait for ever), with `why` saying what it is (and,
// where the program offers it, that a stream is read from standard input). A folder
// opens as the system lets it, and its first read fails. Returns the descriptor (close-
// on-exec, blocking), or -1 with `why` set (the system's reason when open(2) failed).
int openFileForReading(const char* path, std::string& why, StandardInput stdinOffered = StandardInput::Offered);

}  // namespace sorori
