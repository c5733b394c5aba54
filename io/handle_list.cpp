/*
 * Keeps two doubly linked chains in one node array: nodes in use from head to tail and free nodes
 * from freeHead to freeTail. Both chains end at handle 0, so node 0 is never used. Insertions take
 * the first free node, growing the array when none is left, and link it; Remove unlinks a node and
 * appends it to the free chain. Handles are array indexes, so they stay valid when MemRealloc
 * moves the array.
 */
#include "io/handle_list.h"

#include <cstring>

#include "core/memory_blocks.h"
#include "core/portable/sizes.h"

namespace {
constexpr uint32_t kDefaultGrowStep = 32;
constexpr uint32_t kMinGrowStep = 3;
}  // namespace

CHandleList::CHandleList()
    : freeHead(0), head(0), freeTail(0), tail(0), capacity(0), freeCount(0),
      growStep(kDefaultGrowStep), nodes(nullptr) {}

CHandleList::~CHandleList() { FreeAll(); }

void CHandleList::FreeAll() {
    MemFree(&nodes);
    freeHead = head = freeTail = tail = capacity = freeCount = 0;
}

uint32_t CHandleList::SetGrowStep(uint32_t step) {
    growStep = step < kMinGrowStep ? kMinGrowStep : step;
    return growStep;
}

int CHandleList::Grow() {
    // growStep is public and may be set below 3 directly, so it is clamped again here. On a first
    // growth with step 32, capacity becomes 32, nodes 1 to 31 join the free chain and freeCount
    // becomes 32, because node 0 is counted.
    uint32_t step = growStep < kMinGrowStep ? kMinGrowStep : growStep;
    uint32_t first = capacity ? capacity : 1;  // node 0 is never handed out
    const uint32_t newCapacity = capacity + step;
    const auto bytes = quarls::BlockBytes(newCapacity, sizeof(CHandleNode));
    if (newCapacity < capacity || !bytes) return 0;
    void* block = nodes;
    // nodes changes only after a successful reallocation.
    if (!MemRealloc(*bytes, &block)) return 0;
    nodes = static_cast<CHandleNode*>(block);
    // Zeroing leaves the new nodes with used 0 and no data.
    std::memset(nodes + capacity, 0, (newCapacity - capacity) * sizeof(CHandleNode));
    // The new nodes form the free list in ascending order, behind any free
    // nodes there already are.
    for (uint32_t h = first; h < newCapacity; ++h) {
        nodes[h].prev = h > first ? h - 1 : freeTail;
        nodes[h].next = h + 1 < newCapacity ? h + 1 : 0;
    }
    if (freeTail) nodes[freeTail].next = first;
    else freeHead = first;
    freeTail = newCapacity - 1;
    freeCount += step;
    capacity = newCapacity;
    return 1;
}

uint32_t CHandleList::TakeNode(uintptr_t value) {
    if (!freeHead && !Grow()) return 0;
    uint32_t h = freeHead;
    freeHead = nodes[h].next;
    if (freeHead) nodes[freeHead].prev = 0;
    else freeTail = 0;
    // Replacing the whole node clears its free-chain links and marks it used.
    nodes[h] = CHandleNode{0, 0, value, 1};
    --freeCount;
    return h;
}

void CHandleList::LinkAfter(uint32_t h, uint32_t after) {
    uint32_t next = after ? nodes[after].next : head;
    nodes[h].prev = after;
    nodes[h].next = next;
    if (after) nodes[after].next = h;
    else head = h;
    if (next) nodes[next].prev = h;
    else tail = h;
}

void CHandleList::Unlink(uint32_t h) {
    CHandleNode& n = nodes[h];
    if (n.prev) nodes[n.prev].next = n.next;
    else head = n.next;
    if (n.next) nodes[n.next].prev = n.prev;
    else tail = n.prev;
    // Clearing the links gives a removed node a next of 0, which Remove relies on to end the free
    // chain.
    n.prev = n.next = 0;
}

uint32_t CHandleList::AddHead(uintptr_t value) { return InsertAfter(0, value); }
uint32_t CHandleList::AddTail(uintptr_t value) { return InsertAfter(capacity ? capacity : 1, value); }

uint32_t CHandleList::InsertAfter(uint32_t handle, uintptr_t value) {
    // Out-of-range handles mean the tail; a free node inside the array is refused.
    if (handle != 0 && handle < capacity && !nodes[handle].used) return 0;
    uint32_t h = TakeNode(value);
    if (!h) return 0;
    // Growth moved capacity: resolve "past the array" against the list as it is.
    uint32_t after = handle == 0 ? 0 : (IsValid(handle) && handle != h ? handle : tail == h ? 0 : tail);
    LinkAfter(h, after);
    return h;
}

uint32_t CHandleList::InsertBefore(uint32_t handle, uintptr_t value) {
    if (!IsValid(handle)) return 0;
    uint32_t h = TakeNode(value);
    if (!h) return 0;
    // A prev of 0 makes LinkAfter put the node at the head.
    LinkAfter(h, nodes[handle].prev);
    return h;
}

uint32_t CHandleList::Find(uintptr_t value) {
    for (uint32_t h = head; h; h = nodes[h].next)
        if (nodes[h].data == value) return h;
    return 0;
}

uintptr_t CHandleList::GetData(uint32_t handle) { return IsValid(handle) ? nodes[handle].data : 0; }

void CHandleList::SetData(uint32_t handle, uintptr_t value) {
    if (IsValid(handle)) nodes[handle].data = value;
}

uintptr_t CHandleList::GetNext(uint32_t* handle) {
    if (!handle) return 0;
    if (!IsValid(*handle)) {
        *handle = 0;
        return 0;
    }
    const CHandleNode& n = nodes[*handle];
    *handle = n.next;
    return n.data;
}

uintptr_t CHandleList::GetPrev(uint32_t* handle) {
    if (!handle) return 0;
    if (!IsValid(*handle)) {
        *handle = 0;
        return 0;
    }
    const CHandleNode& n = nodes[*handle];
    *handle = n.prev;
    return n.data;
}

uint32_t CHandleList::Remove(uint32_t handle) {
    if (!IsValid(handle)) return 0;
    Unlink(handle);
    CHandleNode& n = nodes[handle];
    n.data = 0;
    n.used = 0;
    // At the end of the free list: freed handles come back oldest first.
    n.prev = freeTail;
    if (freeTail) nodes[freeTail].next = handle;
    else freeHead = handle;
    freeTail = handle;
    ++freeCount;
    return handle;
}

void CHandleList::Move(uint32_t handle, uint32_t target) {
    if (handle == target || !IsValid(handle)) return;
    if (target != 0 && !IsValid(target)) return;
    // A node already at the head, or already right after the target, stays put.
    if (target == 0 ? head == handle : nodes[target].next == handle) return;
    Unlink(handle);
    LinkAfter(handle, target);
}
