#pragma once
// Small baked animations as the engine's own writers store them: a particle
// animation (".pba": two particles, three keys at 30 frames a second), a
// surface net (".mba": a 4³ grid, two frames at 15 a second) and a light
// map (".bla": 40 x 32, two frames, the second's first row partly lit).

#include "core/system/Stream.h"
#include "resource/BakedLightmapAnimation.h"
#include "resource/BakedParticleAnimation.h"
#include "resource/BakedSurfaceNet.h"

#include <algorithm>
#include <string>
#include <vector>

namespace TessTest {

// The bytes a baked animation saves; empty when saving fails.
template <class T> std::string SavedBakedAnimation(const T& data)
{
    Tessarine::Core::MemStream stream;
    if (!data.Save(stream)) return std::string();
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

inline std::string BakedParticleFile()
{
    Tessarine::TessarineResource::BakedParticleAnimation particles;
    particles.m_particles = {{0, 2}, {2, 1}};
    particles.m_keys = {{{0, 1, 2}, 0xFF102030u}, {{1, 1, 2}, 0xFF102030u}, {{5, 5, 5}, 0x80FFFFFFu}};
    particles.m_keyFrames = {0, 30, 0};
    particles.m_frameRate = 30;
    return SavedBakedAnimation(particles);
}

inline std::string BakedSurfaceNetFile()
{
    using Tessarine::TessarineResource::BakedSurfaceNet;
    BakedSurfaceNet net;
    net.m_frames = {{0, 2}, {2, 1}};
    net.m_cells = {BakedSurfaceNet::PackCell(1, 2, 3, 17), BakedSurfaceNet::PackCell(0, 0, 0, 200),
                   BakedSurfaceNet::PackCell(3, 3, 3, 1)};
    net.m_numFrames = 2;
    net.m_frameRate = 15;
    net.m_gridSize[0] = net.m_gridSize[1] = net.m_gridSize[2] = 4;
    return SavedBakedAnimation(net);
}

inline std::string BakedLightmapFile()
{
    Tessarine::TessarineResource::BakedLightmapAnimation light;
    light.Init(40, 32, 10);
    std::vector<uint8_t> image(40 * 32, 10);
    light.AddFrame(image.data(), nullptr);
    std::fill(image.begin(), image.begin() + 16, uint8_t(250));
    light.AddFrame(image.data(), nullptr);
    light.Finalize();
    return SavedBakedAnimation(light);
}

} // namespace TessTest
