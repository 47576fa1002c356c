/*
 * Keeps the state that drawing shares during a frame: matrices, targets, material states and
 * picking ids. BeginFrame clears the frame's values; once the camera is set UpdateViewMatrices
 * makes the view products, and UpdateWorldProducts combines them with the object's world matrix.
 * The world inverses are made on first request and kept until the next UpdateWorldProducts marks
 * them stale. Picking ids are handed out as nodes ask for them and can be turned back into nodes
 * until the next BeginFrame.
 */
#include "fwd/render/RenderContext.h"

#include "core/system/LogMessage.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/render/RenderManager.h"

#include <cfloat>

namespace Tessarine::Fwd {

namespace {

void ResetBounds(float bounds[6])
{
    // Lower limits come first and upper ones after, so the reset box spans all of space and
    // excludes nothing.
    for (int i = 0; i < 3; ++i) {
        bounds[i] = -FLT_MAX;
        bounds[i + 3] = FLT_MAX;
    }
}

D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

} // namespace

RenderContext::RenderContext()
{
    // The bounds have no initialiser in the class, so without this they would hold garbage until
    // the first frame.
    ResetBounds(m_objectBounds);
    m_resolutionScale = 1.0f;
}

void RenderContext::BeginFrame()
{
    Scenegraph::RenderContext::BeginFrame();
    m_previousProjection.SetIdentity();
    m_absoluteTime = 0.0f;
    m_ownerTime = 0.0f;
    m_currentShadowIndex = 0;
    m_cloneInstances.Reset();
    m_pointCache = nullptr;
    m_pointCacheFrameRateRandomness = 0.1f;
    m_voxelTargets[0] = m_voxelTargets[1] = nullptr;
    m_voxelPoints = nullptr;
    m_sceneTriangles = nullptr;
    m_sceneTriangleIndexOffset = 0;
    m_instancePassType = 0;
    m_uvRender = 0;
    m_deepPixels = nullptr;
    m_deepOpaqueShadowMap = nullptr;
    m_pointShadowTransforms = nullptr;
    for (float& v : m_pointShadowPositionAttenuation) v = 1.0f;
    m_dofBlurLimit = 10.0f;
    for (auto& c : m_hemisphereColours)
        for (float& v : c) v = 0.0f;

    // A post-process target still held here was never given back by its
    // borrower: give it back now so that the cache does not lose it.
    D3D11::RenderTargetCache* cache = Cache();
    if (m_postProcessRenderTarget) TESS_LOG(2, "RenderContext", "m_postProcessRenderTarget == 0") << "";
    if (m_postProcessDepthTarget) TESS_LOG(2, "RenderContext", "m_postProcessDepthTarget == 0") << "";
    if (m_postProcessGlowTarget) TESS_LOG(2, "RenderContext", "m_postProcessGlowTarget == 0") << "";
    // Without a device there is no cache to give anything back to; the pointers are cleared below
    // all the same. The depth target goes back through the cache's depth-stencil list, the two
    // colour targets through UnlockRenderTarget.
    if (cache) {
        if (m_postProcessRenderTarget) cache->UnlockRenderTarget(m_postProcessRenderTarget);
        if (m_postProcessGlowTarget) cache->UnlockRenderTarget(m_postProcessGlowTarget);
        if (m_postProcessDepthTarget)
            cache->UnlockCacheEntry(cache->GetDepthStencilList(), m_postProcessDepthTarget);
    }
    m_postProcessRenderTarget = nullptr;
    m_postProcessDepthTarget = nullptr;
    m_postProcessGlowTarget = nullptr;

    m_currentRenderLayer = nullptr;
    m_backgroundColour[0] = m_backgroundColour[1] = m_backgroundColour[2] = m_backgroundColour[3] = 0.0f;
    m_currentEyeIndex = 0;
    m_currentMultiViewIndex = 0;
    m_acceptAllPasses = 0;
    m_resolutionScale = 0.0f;
    ResetBounds(m_objectBounds);
    m_materialState.Reset();
    m_materialState2.Reset();
    m_objectDeformContext.Reset();
    m_sourceViewState.Reset();
    m_activeViewState.Reset();
    // The list and the map must be emptied together: an id left in the map would point at a wrong
    // or absent place in the new list.
    m_pickingNodes.SetCount(0);
    m_pickingIds.clear();
}

void RenderContext::UpdateViewMatrices()
{
    // The product must be made before its inverse below, and before UpdateWorldProducts, which
    // reuses both view-projections. With view on the left, a row vector is taken through the view
    // first and the projection second.
    m_viewProjection = m_view * m_projection;
    m_previousViewProjection = m_previousView * m_previousProjection;
    m_viewInverse = Core::MatrixInverse(nullptr, m_view);
    m_viewProjectionInverse = Core::MatrixInverse(nullptr, m_viewProjection);
}

void RenderContext::UpdateWorldMatrices()
{
    Scenegraph::RenderContext::UpdateWorldMatrices();
    // The clone transform has its own inverse transpose, which the base class update does not know
    // about.
    m_cloneInstances.UpdateInverseTranspose();
}

void RenderContext::UpdateWorldProducts()
{
    m_worldView = m_world * m_view;
    m_previousWorldView = m_previousWorld * m_previousView;
    m_worldViewProjection = m_world * m_viewProjection;
    m_previousWorldViewProjection = m_previousWorld * m_previousViewProjection;
    // All three are marked even if just the view changed, since two of them depend on it. Code
    // that changes m_world, m_view or a projection must come through here again, or the getters go
    // on returning the old inverses.
    m_staleInverses = kStaleWorldInverse | kStaleWorldViewInverse | kStaleWorldViewProjectionInverse;
}

const Core::Matrix44& RenderContext::GetWorldInverse()
{
    if (m_staleInverses & kStaleWorldInverse) {
        m_worldInverse = Core::MatrixInverse(nullptr, m_world);
        // The transpose is made together with the inverse because one flag stands for both;
        // reading m_worldInverseTranspose directly is right only after this or SetWorldInverse.
        m_worldInverseTranspose.SetTranspose(m_worldInverse);
        m_staleInverses &= uint8_t(~kStaleWorldInverse);
    }
    return m_worldInverse;
}

void RenderContext::SetWorldInverse(const Core::Matrix44& inverse)
{
    // The matrix is taken on trust and must be the inverse of the present m_world. Call this after
    // UpdateWorldProducts, which would mark it stale again.
    m_worldInverse = inverse;
    m_worldInverseTranspose.SetTranspose(m_worldInverse);
    m_staleInverses &= uint8_t(~kStaleWorldInverse);
}

const Core::Matrix44& RenderContext::GetWorldViewInverse()
{
    // Inverts the product stored by UpdateWorldProducts, so repeated calls for one object cost a
    // single inversion.
    if (m_staleInverses & kStaleWorldViewInverse) {
        m_worldViewInverse = Core::MatrixInverse(nullptr, m_worldView);
        m_staleInverses &= uint8_t(~kStaleWorldViewInverse);
    }
    return m_worldViewInverse;
}

const Core::Matrix44& RenderContext::GetWorldViewProjectionInverse()
{
    if (m_staleInverses & kStaleWorldViewProjectionInverse) {
        m_worldViewProjectionInverse = Core::MatrixInverse(nullptr, m_worldViewProjection);
        m_staleInverses &= uint8_t(~kStaleWorldViewProjectionInverse);
    }
    return m_worldViewProjectionInverse;
}

RenderManager* RenderContext::GetRenderManager() const { return static_cast<RenderManager*>(m_renderManager); }

uint32_t RenderContext::GetPickingNodeId(Scenegraph::BaseNode* node)
{
    if (!node) return 0;
    auto found = m_pickingIds.find(node);
    // A node asked for again keeps its id, so all its draws in a frame pick as the same node.
    if (found != m_pickingIds.end()) return found->second;
    m_pickingNodes.PushBack(node);
    // The count is taken after the push, so the first node gets 1 and 0 stays free for no node.
    const uint32_t id = uint32_t(m_pickingNodes.GetCount());
    m_pickingIds.emplace(node, id);
    return id;
}

Scenegraph::BaseNode* RenderContext::GetPickingNode(uint32_t id) const
{
    // With two nodes in the table, ids 1 and 2 are valid and 3 gives null, so an id from an
    // earlier frame or a background pixel cannot index outside the list.
    if (id == 0 || id > uint32_t(m_pickingNodes.GetCount())) return nullptr;
    return m_pickingNodes[int32_t(id - 1)];
}

} // namespace Tessarine::Fwd
