#pragma once
// A movie or image sequence decoded into a pair of textures: SetFrame
// decodes into the back texture and swaps the two. Readers fill the fields
// when they open a file and add their own open operation.

#include <cstdint>

namespace Tessarine::Core {

class BaseTexture;

class Video {
public:
    Video() = default;
    virtual ~Video() = default;
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

    virtual bool SetFrame(float position, uint32_t a, uint32_t b, bool loop) = 0;
    virtual const uint8_t* GetFrameData(int32_t frame) = 0;
    virtual BaseTexture* GetTexture() = 0;
    virtual BaseTexture* GetBackTexture() = 0;
    virtual bool ReservedQuery(uint32_t word) = 0; // readers answer false

    uint32_t m_frameCount = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    int32_t m_currentFrame = -1; // none decoded yet; 0 after opening
    float m_framesPerSecond = 0.0f;
};

} // namespace Tessarine::Core
