/*
 * Holds one reference each on a process-wide effect and full-screen triangle, next to slots for
 * resources borrowed during a frame. The constructor takes the shared pair; the destructor empties
 * the slots and then drops both references.
 */
#include "fwd/particles/DeepPixelBuffer.h"

#include "d3d11/RenderDevice.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_deepPixelEffect = nullptr;
BaseGeometry* g_deepPixelTriangle = nullptr;
constexpr const char* kDeepPixelEffectFile = "DeepPixelBufferShader.fx";

} // namespace

DeepPixelBuffer::DeepPixelBuffer()
{
    if (!D3D11::RenderDevice::GetInstance()) return;
    m_effect = TakeShared(g_deepPixelEffect,
                          [] { return BaseShader::CreateFromEmbedded(kDeepPixelEffectFile).Detach(); });
    m_fullScreenTriangle = TakeShared(g_deepPixelTriangle, [] { return CreateFullScreenTriangleGeometry(); });
}

DeepPixelBuffer::~DeepPixelBuffer()
{
    // Slots still filled when the owner goes away are returned here, so a skipped release at the
    // end of a frame does not strand cache resources.
    ReleaseFrameResources();
    ReleaseShared(m_fullScreenTriangle, g_deepPixelTriangle);
    ReleaseShared(m_effect, g_deepPixelEffect);
}

void DeepPixelBuffer::ReleaseFrameResources()
{
    ShadowMapResources::GiveBack(m_pixelCounts);
    ShadowMapResources::GiveBack(m_cellCounts);
    ShadowMapResources::GiveBack(m_cellOffsets);
    ShadowMapResources::GiveBack(m_samples);
    ShadowMapResources::GiveBack(m_sortedSamples);
}

} // namespace Tessarine::Fwd
