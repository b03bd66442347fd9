#pragma once
// One HTTP exchange over a plain loopback socket, for tests that must see a reply byte for byte
// (headers and body as sent, nothing decoded by a client library).
#include <string>

namespace folia::test {

// Sends `request` to 127.0.0.1:port and answers everything the server sent until it closed the
// connection (waiting at most `realSeconds`); empty when the connection failed.
std::string rawExchange(int port, const std::string& request, double realSeconds = 5.0);

}  // namespace folia::test
