#pragma once
// A movie or image sequence played into a pair of textures: SetFrame makes a
// frame current (the textures swap, the new front one receives the frame's
// pixels) and GetTexture hands out the front texture. Implementations fill
// the fields when they open a file.

#include <cstdint>

namespace Tessarine::Core {

class BaseTexture;

class Video {
public:
    Video() = default;
    virtual ~Video() = default;
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

    // frame: a frame index, fractions allowed. playbackRate (frames per
    // second) and timeStep (seconds) are the caller's clock; loop wraps
    // indices past the end. False when the frame could not be shown (the
    // textures then keep the frame shown before).
    virtual bool SetFrame(float frame, float playbackRate, float timeStep, bool loop) = 0;
    // The CPU pixels of a frame when the implementation holds them, else null.
    virtual uint8_t* GetFramePixels(int32_t frame) = 0;
    // The texture of the current frame, and the one of the frame before it.
    virtual BaseTexture* GetTexture() = 0;
    virtual BaseTexture* GetBackTexture() = 0;
    // Makes the two textures once the size is known; false where the
    // implementation makes them elsewhere.
    virtual bool CreateTextures() { return false; }
    // Opens a movie file. With diskOnly false and a project archive current,
    // the file comes from the archive.
    virtual bool Open(const char* path, int32_t reserved, bool diskOnly)
    {
        (void)path, (void)reserved, (void)diskOnly;
        return false;
    }

    int32_t m_frameCount = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_currentFrame = -1; // none made current yet
    float m_frameRate = 0.0f;    // frames per second; 0 until opened
};

} // namespace Tessarine::Core
