// The doubly linked lists of the sprite pool (free list and display list):
// records linked through their previous and next fields, with head and tail
// kept in the pool header.
#pragma once

#include "sprites/portable/sprite_record.h"

namespace quarls {

struct SpriteList {
    SpriteRecord*& head;
    SpriteRecord*& tail;
};

inline SpriteList FreeList(SpritePool& pool) { return {pool.freeHead, pool.freeTail}; }
inline SpriteList DisplayList(SpritePool& pool) { return {pool.displayHead, pool.displayTail}; }

inline void Unlink(SpriteList list, SpriteRecord* node) {
    (node->previous ? node->previous->next : list.head) = node->next;
    (node->next ? node->next->previous : list.tail) = node->previous;
    node->previous = node->next = nullptr;
}

// Links `node` directly after `after`; at the head when `after` is null.
inline void InsertAfter(SpriteList list, SpriteRecord* after, SpriteRecord* node) {
    SpriteRecord* following = after ? after->next : list.head;
    node->previous = after;
    node->next = following;
    (after ? after->next : list.head) = node;
    (following ? following->previous : list.tail) = node;
}

// Links `node` directly before `before`; at the tail when `before` is null.
inline void InsertBefore(SpriteList list, SpriteRecord* before, SpriteRecord* node) {
    InsertAfter(list, before ? before->previous : list.tail, node);
}

// Puts `node` into the list place `old` holds; `old` leaves the list.
inline void ReplaceInList(SpriteList list, SpriteRecord* old, SpriteRecord* node) {
    node->previous = old->previous;
    node->next = old->next;
    (node->previous ? node->previous->next : list.head) = node;
    (node->next ? node->next->previous : list.tail) = node;
}

}  // namespace quarls
