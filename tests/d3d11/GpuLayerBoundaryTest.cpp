// Code outside the GPU layer cannot reach the OpenGL names behind the
// layer's objects: the checks below fail to compile if one becomes public.

#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

namespace {

namespace Gpu = Tessarine::Platform::Gpu;

template <class T>
concept SeesTextureName = requires(T& t) { t.m_texture; };
template <class T>
concept SeesTextureTarget = requires(T& t) { t.m_target; };
template <class T>
concept SeesStorageFormat = requires(T& t) { t.m_storageFormat; };
template <class T>
concept SeesBufferName = requires(T& t) { t.m_buffer; };
template <class T>
concept SeesStagingBuffer = requires(T& t) { t.m_stagingBuffer; };
template <class T>
concept SeesFence = requires(T& t) { t.m_fence; };
template <class T>
concept SeesGlContext = requires(T& t) { t.m_gl; };

TEST(GpuLayerBoundaryTest, OpenGlNamesArePrivateToTheLayer)
{
    static_assert(!SeesTextureName<Gpu::Texture2D> && !SeesTextureName<Gpu::Texture3D>);
    static_assert(!SeesTextureTarget<Gpu::Texture2D> && !SeesStorageFormat<Gpu::Texture2D>);
    static_assert(!SeesBufferName<Gpu::Buffer>);
    static_assert(!SeesStagingBuffer<Gpu::Buffer> && !SeesStagingBuffer<Gpu::Texture2D>);
    static_assert(!SeesFence<Gpu::Buffer> && !SeesFence<Gpu::Texture1D>);
    static_assert(!SeesGlContext<Gpu::Device>);
    // What the engine reads stays public.
    static_assert(requires(Gpu::Texture2D& t) { t.m_width; t.m_format; });
    SUCCEED();
}

} // namespace
