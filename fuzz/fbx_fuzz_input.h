#pragma once
// Fuzz helpers shared by the FBX library's operation fuzzers: the input read byte by byte, and one manager with
// every class installed, made once per process.
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"

#include <cstddef>
#include <cstdint>

class FbxFuzzBytes {
public:
    FbxFuzzBytes(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool Done() const { return mAt >= mSize; }
    // Zero once the input is used up.
    uint8_t Byte() { return mAt < mSize ? mData[mAt++] : 0; }
    // A small signed index, or 10^9 for 0x7F: indices from files are often far out of range.
    int32_t Index()
    {
        const auto value = static_cast<int8_t>(Byte());
        return value == 0x7F ? 1000000000 : value;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

inline Tessarine::fbx::FbxManager* FbxFuzzManager()
{
    static Tessarine::fbx::FbxManager* const manager = [] {
        Tessarine::fbx::FbxInstallClassAllocators();
        return Tessarine::fbx::FbxManager::Create();
    }();
    return manager;
}
