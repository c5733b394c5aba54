/*
 * Allocates zero-filled blocks with a hidden holder count in front, hands out the address just
 * past that header, and frees the whole allocation once Release drops the count to zero.
 */
#include "effects/portable/shared_block.h"

#include <cstdlib>

namespace quarls {
namespace {

using BlockHeader = SharedBlockHeader;

BlockHeader* HeaderOf(const void* block) {
    return reinterpret_cast<BlockHeader*>(
        const_cast<unsigned char*>(static_cast<const unsigned char*>(block)) - sizeof(BlockHeader));
}

}  // namespace

void* SharedBlockAlloc(size_t bytes) {
    // Refuses zero and any size whose header addition would overflow size_t.
    if (bytes == 0 || bytes > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
    void* raw = std::calloc(1, sizeof(BlockHeader) + bytes);
    if (!raw) return nullptr;
    auto* header = static_cast<BlockHeader*>(raw);
    header->holders = 1;
    return static_cast<unsigned char*>(raw) + sizeof(BlockHeader);
}

void SharedBlockRetain(void* block) {
    if (block) ++HeaderOf(block)->holders;
}

void SharedBlockRelease(void* block) {
    if (!block) return;
    BlockHeader* header = HeaderOf(block);
    if (--header->holders == 0) std::free(header);
}

}  // namespace quarls
