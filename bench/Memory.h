#pragma once
// The heap in use, for benchmarks that report what a screen keeps alive beside what it costs in time.
#include <malloc.h>

namespace folia::bench {

inline double heapInUseMB() {
    struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

}  // namespace folia::bench
