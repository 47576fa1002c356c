// Dispatch words that a particle pass writes on the GPU for a later pass of
// 64-thread groups over `count` items (dead particles to respawn, particles
// to emit). No dimension of a dispatch may exceed 65,535 groups, so more
// than 4,194,240 items are folded into rows exactly as the CPU folds its own
// particle dispatches (FoldDispatchGroups): while a row would hold more than
// 65,535 groups the rows double and the groups of a row halve, rounded up.
// The pass that runs over the words finds its item from its group, its
// thread and the row width of the same count (FoldedItem); threads past the
// count are its own to stop.

#ifndef PARTICLE_DISPATCH_FXH
#define PARTICLE_DISPATCH_FXH

#define PARTICLE_DISPATCH_ROW_LIMIT 65535u

// (groups in a row, rows) for `groups` groups.
uint2 FoldDispatchGroups(uint groups)
{
    uint2 size = uint2(groups, 1u);
    [loop] while (size.x > PARTICLE_DISPATCH_ROW_LIMIT) {
        size.x = size.x / 2u + size.x % 2u;
        size.y *= 2u;
    }
    return size;
}

// (groups in a row, rows) for count items, one thread each.
uint2 FoldItemDispatch(uint count)
{
    return FoldDispatchGroups(count / 64u + (count % 64u != 0u ? 1u : 0u));
}

// The item of a thread of a pass dispatched with FoldItemDispatch(count).
uint FoldedItem(uint3 group, uint3 thread, uint count)
{
    return (group.y * FoldItemDispatch(count).x + group.x) * 64u + thread.x;
}

// Writes the dispatch words (x, y, z and the padding word) for count items
// into a RWStructuredBuffer whose elements hold one uint in `v`.
#define WRITE_FOLDED_DISPATCH(Buffer, count)                                                                  \
    {                                                                                                        \
        uint2 folded_ = FoldItemDispatch(count);                                                             \
        Buffer[0].v = folded_.x;                                                                             \
        Buffer[1].v = folded_.y;                                                                             \
        Buffer[2].v = 1u;                                                                                    \
        Buffer[3].v = 0u;                                                                                    \
    }

#endif
