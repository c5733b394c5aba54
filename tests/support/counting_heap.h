// A heap for the platform-free tests: it counts the blocks it has handed out
// and not taken back, so a test can check that nothing is left behind, and
// refuses blocks above `limit`, so a test can make allocations fail. Plain
// C++, for the injectable allocators of the portable layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace test_support {

struct CountingHeap {
    static inline int live = 0;
    static inline size_t limit = SIZE_MAX;
    static void* Allocate(size_t bytes, bool zeroed) {
        if (bytes > limit) return nullptr;
        void* p = zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
        if (p) ++live;
        return p;
    }
    static void Release(void* p) {
        if (p) --live;
        std::free(p);
    }
};

}  // namespace test_support
