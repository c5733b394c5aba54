// A doubly linked list whose nodes live in one growable array and are named
// by small integer handles (never 0), so callers keep handles, not node
// addresses, across growth. Freed nodes are reused oldest first. The list
// stores values and never owns them. Exported; members are thiscall.
#pragma once

#include <cstddef>
#include <cstdint>

struct CHandleNode {
    uint32_t prev;   // handle of the previous node (0: none)
    uint32_t next;   // handle of the next node (0: none)
    uintptr_t data;  // the stored value
    uint32_t used;   // 1 while in the list
};

class CHandleList {
public:
    uint32_t freeHead;   // first and last free node
    uint32_t head;       // first and last node in use
    uint32_t freeTail;
    uint32_t tail;
    uint32_t capacity;   // nodes in the array, node 0 included
    uint32_t freeCount;  // free nodes, node 0 counted
    uint32_t growStep;   // nodes added per growth, at least 3
    CHandleNode* nodes;

    CHandleList();
    ~CHandleList();
    // Frees the node array and clears every field but growStep.
    void FreeAll();

    // Insertions return the new handle, 0 when memory is short.
    uint32_t AddHead(uintptr_t value);
    uint32_t AddTail(uintptr_t value);
    // After a node; 0 inserts at the head, a handle past the array at the tail.
    uint32_t InsertAfter(uint32_t handle, uintptr_t value);
    // Before a node in use; 0 for any other handle.
    uint32_t InsertBefore(uint32_t handle, uintptr_t value);

    uint32_t Find(uintptr_t value);
    uintptr_t GetData(uint32_t handle);
    void SetData(uint32_t handle, uintptr_t value);
    // The node's value; *handle moves to the next (previous) node, 0 at the
    // end. An invalid handle gives 0 and becomes 0.
    uintptr_t GetNext(uint32_t* handle);
    uintptr_t GetPrev(uint32_t* handle);
    // Nonzero when the node was in use and is now free.
    uint32_t Remove(uint32_t handle);
    // Moves the node to the head (target 0) or right after the target.
    void Move(uint32_t handle, uint32_t target);
    // Steps below 3 become 3; returns the step kept.
    uint32_t SetGrowStep(uint32_t step);
    // Adds growStep free nodes; 0 when memory is short.
    int Grow();

    bool IsValid(uint32_t handle) const { return handle > 0 && handle < capacity && nodes[handle].used; }

private:
    uint32_t TakeNode(uintptr_t value);
    void Unlink(uint32_t handle);
    void LinkAfter(uint32_t handle, uint32_t after);  // after 0: at the head
};

#if defined(__i386__)
static_assert(sizeof(CHandleNode) == 16, "layout");
static_assert(offsetof(CHandleList, capacity) == 16, "layout");
static_assert(offsetof(CHandleList, nodes) == 28, "layout");
static_assert(sizeof(CHandleList) == 32, "layout");
#endif
