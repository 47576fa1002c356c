// A field file opened on a fuzz input: the bytes are copied with a terminating zero (the text reader may look one
// past the end) and read through memory.
#pragma once

#include "sdk/fbx/core/FbxMemoryFile.h"
#include "sdk/fbx/io/FbxFieldFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class FbxFuzzFieldInput {
public:
    FbxFuzzFieldInput(const uint8_t* data, size_t size) : mBytes(data, data + size), mFile(0, &mStatus)
    {
        mBytes.push_back(0);
        mOpen = mAccess.Attach(mBytes.data(), size) && mFile.OpenFileObject(&mAccess, nullptr, nullptr)
                && mFile.OpenProject();
    }
    FbxFuzzFieldInput(const FbxFuzzFieldInput&) = delete;
    FbxFuzzFieldInput& operator=(const FbxFuzzFieldInput&) = delete;

    // The file with its project open, or null when the bytes do not open as one.
    Tessarine::fbx::FbxFieldFile* File() { return mOpen ? &mFile : nullptr; }

private:
    std::vector<uint8_t> mBytes;
    Tessarine::fbx::FbxMemoryFileAccess mAccess;
    Tessarine::fbx::FbxErrorState mStatus;
    Tessarine::fbx::FbxFieldFile mFile;
    bool mOpen = false;
};
