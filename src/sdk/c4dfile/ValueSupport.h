#pragma once

#include <cstdint>
#include <new>
#include <utility>

// Memory and failure reports of the library's value classes (strings, file
// names, typed values, containers): the host's memory hooks and failure
// report. Every block a value owns comes from ValueAlloc/ValueAllocClear
// and goes back through ValueFree.
namespace Tessarine::c4dfile::detail {

void* ValueAlloc(std::int64_t size);
void* ValueAllocClear(std::int64_t size);
void ValueFree(void* block);

template <class T>
T* ValueFreeVar(T*& block)
{
    T* old = block;
    ValueFree(const_cast<void*>(static_cast<const void*>(block)));
    block = nullptr;
    return old;
}

// An object in value memory: null when the memory runs out. Released
// with DeleteValueObject.
template <class T, class... Args>
T* NewValueObject(Args&&... args)
{
    void* memory = ValueAlloc(static_cast<std::int64_t>(sizeof(T)));
    if (!memory) return nullptr;
    return new (memory) T(std::forward<Args>(args)...);
}

template <class T>
void DeleteValueObject(T* object)
{
    if (!object) return;
    object->~T();
    ValueFree(const_cast<void*>(static_cast<const void*>(object)));
}

// Reports a failure at a numbered site of a source unit ("source\b3d_file.cpp",
// "source\c4d_basetime"). Changes nothing else; callers answer with their
// fallback.
void ReportValueFailure(std::int32_t site, const char* source);

// A double truncated toward zero into an int32; NaN gives 0 and values
// beyond the range give its nearest end.
inline std::int32_t TruncateToInt32(double value)
{
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(value);
}

inline constexpr const char* kValueSource = "source\\b3d_file.cpp";
inline constexpr const char* kTimeSource = "source\\c4d_basetime";

} // namespace Tessarine::c4dfile::detail
