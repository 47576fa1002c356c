#pragma once
// Value reads shared by the geometry readers: a field's numbers as one array (FBX 7 array values) or value by
// value (FBX 6 and 5 lists), into a plain vector. Internal to the geometry reader files.

#include "sdk/fbx/io/FbxFieldFile.h"

#include <cstdint>
#include <vector>

namespace Tessarine::fbx {

// The current field's numbers. FBX 7 takes the next value as a whole array; the older files list the numbers as
// separate values. Only values that are present are read, so the result never outgrows the record.
inline void ReadFieldDoubles(FbxFieldFile& file, bool arrays, std::vector<double>& out)
{
    out.clear();
    if (arrays) {
        int count = 0;
        const double* values = file.FieldReadDoubleArray(count);
        if (values != nullptr && count > 0) out.assign(values, values + count);
        return;
    }
    const int count = file.FieldValueCount();
    if (count <= 0) return;
    out.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out[static_cast<size_t>(i)] = file.FieldReadDouble();
}

inline void ReadFieldInts(FbxFieldFile& file, bool arrays, std::vector<int32_t>& out)
{
    out.clear();
    if (arrays) {
        int count = 0;
        const int32_t* values = file.FieldReadIntArray(count);
        if (values != nullptr && count > 0) out.assign(values, values + count);
        return;
    }
    const int count = file.FieldValueCount();
    if (count <= 0) return;
    out.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out[static_cast<size_t>(i)] = file.FieldReadInt();
}

inline void ReadFieldBools(FbxFieldFile& file, bool arrays, std::vector<uint8_t>& out)
{
    out.clear();
    if (arrays) {
        int count = 0;
        const bool* values = file.FieldReadBoolArray(count);
        if (values != nullptr && count > 0) {
            out.resize(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) out[static_cast<size_t>(i)] = values[i] ? 1 : 0;
        }
        return;
    }
    const int count = file.FieldValueCount();
    if (count <= 0) return;
    out.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out[static_cast<size_t>(i)] = file.FieldReadBool() ? 1 : 0;
}

// The named field of the current block read whole; false (and the vector empty) when there is no such field.
template <typename Reader, typename Vector>
bool ReadNamedField(FbxFieldFile& file, const char* name, bool arrays, Vector& out, Reader read)
{
    out.clear();
    if (!file.FieldReadBegin(name)) return false;
    read(file, arrays, out);
    file.FieldReadEnd();
    return true;
}

} // namespace Tessarine::fbx
