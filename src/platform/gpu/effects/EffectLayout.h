#pragma once
// Direct3D constant-buffer packing, shared by the front end (which places
// members and writes initial values) and the effect (whose setters write the
// CPU copy of each constant buffer): 16-byte registers; scalars and vectors
// go on in the current register when they fit; arrays, matrices and
// structures start a register; array elements and matrix rows (row_major)
// or columns (column_major) take a register each, the last one only as much
// as it holds.

#include "platform/gpu/effects/EffectModel.h"

namespace Tessarine::Platform::Gpu {

inline uint32_t AlignRegister(uint32_t offset) { return (offset + 15u) & ~15u; }

inline bool IsMatrix(const EffectTypeInfo& t) { return t.cls == SVC_MATRIX_ROWS || t.cls == SVC_MATRIX_COLUMNS; }

// Bytes of one element of a numeric type (no array).
inline uint32_t NumericElementSize(const EffectTypeInfo& t)
{
    if (t.cls == SVC_MATRIX_ROWS) return 16 * (t.rows - 1) + 4 * t.columns;
    if (t.cls == SVC_MATRIX_COLUMNS) return 16 * (t.columns - 1) + 4 * t.rows;
    return 4 * t.columns;
}

// Fills size and stride from the element size and the element count.
inline void SetArrayLayout(EffectTypeInfo& t, uint32_t elementSize)
{
    uint32_t count = t.elements ? t.elements : 1;
    t.stride = AlignRegister(elementSize);
    t.size = t.stride * (count - 1) + elementSize;
}

// Where a member of this type goes when the previous one ended at `offset`.
inline uint32_t PlaceMember(uint32_t offset, const EffectTypeInfo& t)
{
    if (t.elements || IsMatrix(t) || t.cls == SVC_STRUCT) return AlignRegister(offset);
    if (offset % 16 + t.size > 16) return AlignRegister(offset);
    return offset;
}

// Byte offset of component (row, column) within one element.
inline uint32_t ComponentOffset(const EffectTypeInfo& t, uint32_t row, uint32_t column)
{
    if (t.cls == SVC_MATRIX_ROWS) return 16 * row + 4 * column;
    if (t.cls == SVC_MATRIX_COLUMNS) return 16 * column + 4 * row;
    return 4 * column;
}

} // namespace Tessarine::Platform::Gpu
