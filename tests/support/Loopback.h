#pragma once
// A listening socket on the loopback address (127.0.0.1, or ::1) at a port the system picks, for the
// test servers that speak their own bytes.

namespace folia::test {

// The listening descriptor, or -1; *port is set when it listens.
int listenOnLoopback(int* port, bool ipv6 = false);

}  // namespace folia::test
