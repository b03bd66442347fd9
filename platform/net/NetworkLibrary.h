#pragma once
// The HTTP library's process-wide state. start() sets it up and must run once on the main thread before
// any other thread of the process exists (a program's main(), or the test programs' set-up); its
// clean-up runs at exit, after the objects made later in the process (the shared services, whose
// destructors join their request threads) are gone, so no exit can race a thread that is still inside
// the library. A program that never calls it gets the same set-up on its first request.
namespace net {

void startNetworkLibrary();

}  // namespace net
