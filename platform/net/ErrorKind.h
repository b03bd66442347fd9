#pragma once
// Why a transfer failed; the numbers are the ones the app compares against (1 and 2 raise its alert).

namespace net {

enum class ErrorKind {
    None = 0,
    ConnectionFailure = 1,
    TimedOut = 2,
    Cancelled = 3,
    InvalidURL = 4,
    Other = 5
};

}  // namespace net
