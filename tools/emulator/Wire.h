// Plain blocking socket helpers of the emulated model host. Deliberately not
// the library's framing calls: the emulator is the peer those calls are
// tested against.
#pragma once

#include <cstddef>
#include <string>

namespace orven::modelhost {

// Binds a listening TCP socket to exactly `address`; `port` 0 lets the system
// choose and is replaced by the chosen port. `rcvbuf` > 0 sets the receive
// buffer of the accepted connections. -1 on failure (errno kept).
int ListenOn(const std::string& address, int& port, int rcvbuf);

// Accepts one connection, retrying interrupted calls; -1 on failure.
int AcceptOn(int listener);

// Reads one string that ends in a zero byte or a line feed, byte by byte, so
// that nothing beyond the terminator is consumed. At most `max` characters are
// kept; the rest of an overlong string is read and dropped. `term` receives
// the terminator. false at end of stream or on an error.
bool ReadString(int fd, std::string& out, std::size_t max, char* term = nullptr);

// Reads exactly n bytes; false when the stream ends first or fails.
bool ReadExact(int fd, void* buf, std::size_t n);

// Writes all n bytes (no SIGPIPE); false on failure.
bool WriteAll(int fd, const void* buf, std::size_t n);

// Writes the text and its zero byte.
bool WriteString(int fd, const std::string& s);

// Gives up sending after `ms` on a peer that does not read.
void SetSendTimeout(int fd, int ms);

}  // namespace orven::modelhost
