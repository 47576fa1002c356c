#pragma once
// The renderer's per-frame record: the scene-graph context plus the two
// multi-view blocks, the current render layer, the frame's post-process
// targets, the material states of the object being queued or drawn, the
// frame size and the picking node-id table. One context is owned by the
// document's node-hierarchy root and reused every frame; BeginFrame starts
// each sub-frame.

#include "fwd/familybase/CloneInstanceContext.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "fwd/render/MultiViewState.h"
#include "fwd/familybase/ObjectGeometryState.h"
#include "scenegraph/RenderContext.h"

#include <cstdint>
#include <unordered_map>

namespace Tessarine::D3D11 {
class DepthStencil;
class RenderTarget;
class StructuredBuffer;
class Texture;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class RenderLayer;
class RenderManager;

// Per-vertex animation of the current object read from a point cache.
struct PointCacheAnimation {
    D3D11::StructuredBuffer* m_positions = nullptr;
    uint32_t m_vertexCount = 0;
    uint32_t m_frameCount = 0;
    float m_frameRate = 1.0f; // frames per 1/25 s
};

// Deep pixels: per-pixel lists of fragments with their cell tables.
struct DeepPixelRecord {
    D3D11::StructuredBuffer* m_pixels = nullptr;
    D3D11::StructuredBuffer* m_normalDepthPixels = nullptr;
    D3D11::StructuredBuffer* m_pixelCounts = nullptr;
    D3D11::Texture* m_cellCounts = nullptr;
    D3D11::Texture* m_cellOffsets = nullptr;
    uint32_t m_size[2] = {0, 0};
};

class RenderContext : public Scenegraph::RenderContext {
public:
    RenderContext();

    // Resets the frame's members. Post-process targets left over from the
    // last frame are reported and given back to the render-target cache.
    void BeginFrame();
    // view-projection = view x projection, previous view-projection =
    // previous view x previous projection, and their inverses.
    void UpdateViewMatrices();

    // The scene graph's world-matrix update, with the clone transform's
    // inverse transpose made again beside the world's.
    void UpdateWorldMatrices();

    // The products of the world matrix with the view ones; the three world
    // inverses are left to be made when first asked for (most effects use
    // none or one of them).
    void UpdateWorldProducts();
    const Core::Matrix44& GetWorldInverse();  // also brings m_worldInverseTranspose up to date
    // Whether the world inverse (and its transpose) is made for the world
    // matrix of the last UpdateWorldProducts.
    bool HasWorldInverse() const { return !(m_staleInverses & kStaleWorldInverse); }
    // Takes an inverse made before for the current world matrix, as
    // GetWorldInverse would make it.
    void SetWorldInverse(const Core::Matrix44& inverse);
    const Core::Matrix44& GetWorldViewInverse();
    const Core::Matrix44& GetWorldViewProjectionInverse();

    static void CopyCameraData(MultiViewState& target, const MultiViewState& source) { target = source; }

    RenderManager* GetRenderManager() const;

    // The picking id of a node this frame: its index in the frame's node-id
    // table plus 1 (0 stands for no node). Ids start again at every frame.
    uint32_t GetPickingNodeId(Scenegraph::BaseNode* node);
    // The node of a picking id of this frame, or null.
    Scenegraph::BaseNode* GetPickingNode(uint32_t id) const;

    MultiViewState m_sourceViewState; // what cameras write
    MultiViewState m_activeViewState; // what shaders read
    RenderLayer* m_currentRenderLayer = nullptr;

    D3D11::RenderTarget* m_postProcessRenderTarget = nullptr;
    D3D11::DepthStencil* m_postProcessDepthTarget = nullptr;
    D3D11::RenderTarget* m_postProcessGlowTarget = nullptr;

    MaterialShadingState m_materialState;
    MaterialShadingState m_materialState2;
    ObjectGeometryState m_objectDeformContext;

    CloneInstanceContext m_cloneInstances;
    // Set while meshes are drawn into texture space for a clone-to-mesh
    // node (through a UV camera, in the G-buffer pass): each surface point
    // then writes its colour, its normal as n x 0.5 + 0.5 and its world
    // position with a coverage of 1 into render targets 0, 1 and 4.
    int32_t m_uvRender = 0;
    PointCacheAnimation* m_pointCache = nullptr;
    float m_pointCacheFrameRateRandomness = 0.1f;
    // Voxelisation targets (colour, normal, points); null when absent.
    D3D11::VolumeTexture* m_voxelTargets[2] = {nullptr, nullptr};
    D3D11::StructuredBuffer* m_voxelPoints = nullptr;
    D3D11::Texture* m_environmentMap = nullptr;
    D3D11::Texture* m_diffuseEnvironmentMap = nullptr;
    // Scene-triangle capture and deep pixels; null / 0 when absent.
    D3D11::StructuredBuffer* m_sceneTriangles = nullptr;
    uint32_t m_sceneTriangleIndexOffset = 0;
    // The pass a caller of RenderInstances draws the recorded instances
    // for (voxels, their shadows and G-buffer, the triangle capture); 0,
    // the colour pass, unless a caller sets it around its call.
    int32_t m_instancePassType = 0;
    DeepPixelRecord* m_deepPixels = nullptr;
    D3D11::Texture* m_deepOpaqueShadowMap = nullptr;
    // Point-light shadows: six cube-face view-projections.
    const Core::Matrix44* m_pointShadowTransforms = nullptr;
    float m_pointShadowPositionAttenuation[4] = {1, 1, 1, 1};

    int32_t m_currentShadowIndex = 0;
    float m_exponentialShadowK = 30.0f;
    float m_opacityShadowZValues[4] = {1, 1, 1, 1};
    float m_hemisphereColours[2][4] = {};
    float m_jitterSamples[64][4] = {};
    float m_dofBlurLimit = 10.0f;
    uint32_t m_frameWidth = 0;
    uint32_t m_frameHeight = 0;
    int32_t m_currentEyeIndex = 0;
    int32_t m_currentMultiViewIndex = 0;
    int32_t m_acceptAllPasses = 0;
    int32_t m_flipPolygons = 0;
    int32_t m_mirroredRendering = 0;
    float m_resolutionScale = 1.0f;
    float m_objectBounds[6];

    // Written by the layer's root node every frame and kept by BeginFrame.
    float m_documentTime = 0.0f; // seconds
    uint8_t m_clockRunning = 0;
    // A render that only prepares the nodes (the player's warm-up) and is
    // no frame of the show.
    uint8_t m_prepareOnly = 0;
    int32_t m_frameValues[2] = {0, 0};
    float m_frameValue = 0.0f;
    int32_t m_frameInteger = 0;
    int32_t m_frameCounter = 0;
    int32_t m_vrOptimisations = 0;
    int32_t m_resultValue = 0; // handed back to the document after the frame

private:
    enum : uint8_t { kStaleWorldInverse = 1, kStaleWorldViewInverse = 2, kStaleWorldViewProjectionInverse = 4 };
    uint8_t m_staleInverses = 0;
    DynamicArray<Scenegraph::BaseNode*> m_pickingNodes;
    std::unordered_map<Scenegraph::BaseNode*, uint32_t> m_pickingIds;
};

} // namespace Tessarine::Fwd
