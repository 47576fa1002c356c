#pragma once
// Test helpers of the texture classes: a headless render device per test
// (RenderDeviceFixture),
// read-back of device textures through a staging copy, and pictures written
// by ImageMagick.

#include "core/system/Ref.h"
#include "d3d11/RenderDevice.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"
#include "support/LogCapture.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/gpu/ReadBack.h"
#include "support/gpu/RenderDeviceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace TessTest {

namespace Gpu = Tessarine::Platform::Gpu;

using Tessarine::Core::Ref;

class TextureGpuFixture : public RenderDeviceFixture {
protected:
    // The bytes of one subresource of a 2D texture (or array), rows packed.
    std::vector<uint8_t> Read(Gpu::Texture2D* texture, uint32_t subresource = 0)
    {
        return ReadTexture(m_gpu, m_gpuContext, texture, subresource);
    }

    // The bytes of one level of a volume, slices one after the other.
    std::vector<uint8_t> Read(Gpu::Texture3D* texture, uint32_t level = 0)
    {
        return ReadTexture(m_gpu, m_gpuContext, texture, level);
    }
};

inline uint32_t Word(const std::vector<uint8_t>& bytes, size_t index)
{
    uint32_t value = 0;
    if ((index + 1) * 4 <= bytes.size()) std::memcpy(&value, &bytes[index * 4], 4);
    return value;
}

inline bool HasRecord(const LogCapture& log, const std::string& file, int level, const std::string& condition,
                      const std::string& message)
{
    for (const LogRecord& r : log.Records())
        if (r.file == file && r.level == level && r.condition == condition && r.message == message) return true;
    return false;
}

// True when the bytes are whole words that all hold the value.
inline bool AllWords(const std::vector<uint8_t>& bytes, uint32_t value)
{
    if (bytes.empty() || bytes.size() % 4 != 0) return false;
    for (size_t i = 0; i < bytes.size() / 4; ++i)
        if (Word(bytes, i) != value) return false;
    return true;
}

} // namespace TessTest
