#pragma once
// Value reads shared by the geometry readers: a field's numbers as one array (FBX 7 array values) or value by
// value (FBX 6 and 5 lists), into a plain vector. The form is taken from the field itself, so a record written
// the other way is read all the same. Internal to the geometry reader files.

#include "sdk/fbx/io/FbxFieldFile.h"

#include <cstdint>
#include <vector>

namespace Tessarine::fbx {

// Whether the current field's next value is an array value.
inline bool NextValueIsArray(const FbxFieldFile& file)
{
    const char type = file.FieldReadPeekType();
    return type == 'b' || type == 'c' || type == 'i' || type == 'l' || type == 'f' || type == 'd';
}

// The current field's numbers: the next value as a whole array when it is one, else the field's values one by
// one. Only values that are present are read, so the result never outgrows the record.
inline void ReadFieldDoubles(FbxFieldFile& file, std::vector<double>& out)
{
    out.clear();
    if (NextValueIsArray(file)) {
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

inline void ReadFieldInts(FbxFieldFile& file, std::vector<int32_t>& out)
{
    out.clear();
    if (NextValueIsArray(file)) {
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

inline void ReadFieldBools(FbxFieldFile& file, std::vector<uint8_t>& out)
{
    out.clear();
    if (NextValueIsArray(file)) {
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

// The next value as a whole typed array (null when it is another kind).
inline const double* NextArrayOf(FbxFieldFile& file, int& count, const double*)
{
    return file.FieldReadDoubleArray(count);
}
inline const int32_t* NextArrayOf(FbxFieldFile& file, int& count, const int32_t*)
{
    return file.FieldReadIntArray(count);
}
inline void ReadFieldList(FbxFieldFile& file, std::vector<double>& out) { ReadFieldDoubles(file, out); }
inline void ReadFieldList(FbxFieldFile& file, std::vector<int32_t>& out) { ReadFieldInts(file, out); }

// Hands the named field's numbers to use(values, count) while the field is current, without copying an array
// value; false when the block has no such field. An array value's declared count goes to prepare(count) first,
// before its elements are at hand (a long array may still be inflating).
template <typename T, typename Use, typename Prepare>
bool UseNamedField(FbxFieldFile& file, const char* name, Use use, Prepare prepare)
{
    if (!file.FieldReadBegin(name)) return false;
    if (NextValueIsArray(file)) {
        prepare(file.FieldReadPeekArrayCount());
        int count = 0;
        const T* values = NextArrayOf(file, count, static_cast<const T*>(nullptr));
        use(values, values != nullptr && count > 0 ? static_cast<size_t>(count) : size_t{0});
    } else {
        std::vector<T> own;
        ReadFieldList(file, own);
        use(own.data(), own.size());
    }
    file.FieldReadEnd();
    return true;
}

template <typename T, typename Use>
bool UseNamedField(FbxFieldFile& file, const char* name, Use use)
{
    return UseNamedField<T>(file, name, use, [](uint32_t) {});
}

// The named field of the current block read whole; false (and the vector empty) when there is no such field.
template <typename Reader, typename Vector>
bool ReadNamedField(FbxFieldFile& file, const char* name, Vector& out, Reader read)
{
    out.clear();
    if (!file.FieldReadBegin(name)) return false;
    read(file, out);
    file.FieldReadEnd();
    return true;
}

} // namespace Tessarine::fbx
