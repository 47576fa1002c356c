#pragma once
// The run-time node that puts one loaded object on screen. Every frame it
// picks the object's current layer, fills the render context's draw
// settings, runs the deformation pipeline on the GPU (point-level
// animation, chunked point caches, morphs, skinning, weight-map display,
// subdivision with smoothing, temporal smoothing, normals and tangents) and
// lets the GPU object layer queue its surfaces. The buffers a frame borrows
// go back to the render-target cache through the node's cleanup job after
// all passes; the last deformed positions stay one more frame as the
// previous frame's.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/familybase/ObjectGeometryState.h"
#include "fwd/objectbase/ObjectLayerHolder.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/render/RenderJob.h"
#include "resource/LineMaterial.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Scenegraph {
class Bone;
}

namespace Tessarine::TessarineResource {
class MaterialParameters;
class SubMaterial;
struct MeshBoneReference;
}

namespace Tessarine::Fwd {

class BaseShader;
class BoundingBoxDrawer;
class MDDChunkAnimation;
class MDDFile;
class Morph;
class ObjectLayer;
class ParticleDeformation;
class RenderContext;
class RenderManager;
class Shader;

// Gives a node's borrowed buffers back after the frame's passes.
class ObjectDeformerCleanupJob : public RenderJob {
public:
    void Execute(RenderContext* context, RenderManager* manager) override;
    D3D11::StructuredBuffer* AddBuffer(D3D11::StructuredBuffer* buffer);
    // The buffer becomes the field's value when the job runs; what the
    // field held goes back to the cache.
    void AddPrevious(D3D11::StructuredBuffer** field, D3D11::StructuredBuffer* buffer);
    uint32_t GetPendingCount() const { return uint32_t(m_buffers.size() + m_previous.size()); }
    // Changes whenever any such job gives buffers back: what was made while
    // it read the same holds buffers that none has given back since.
    static uint64_t GetGiveBackSerial();

private:
    std::vector<D3D11::StructuredBuffer*> m_buffers;
    std::vector<std::pair<D3D11::StructuredBuffer**, D3D11::StructuredBuffer*>> m_previous;
};

class ObjectNode : public Scenegraph::Node, public ObjectInstanceProvider, public ObjectLayerHolder {
public:
    static constexpr uint32_t kPrime = 211;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    // Smoothing passes at most.
    static constexpr float kMaxSmoothingIterations = 16.0f;
    // Morphs applied in one draw at most (one pass each); more are left out
    // with a record.
    static constexpr uint32_t kMaxMorphsPerDraw = 256;

    // A joint of the skin: its transform into object space this frame (row
    // vectors), its position, and whether it takes part.
    struct SkinJoint {
        Core::Matrix44 m_transform;
        float m_position[3] = {0, 0, 0};
        bool m_active = true;
    };

    // One per skin-bone record of the shown layer (its bone references, in
    // the layer's order; a point's bone indices count in that order): the
    // matrix that takes the bound mesh into the bone's space, the record,
    // and the bone matched to it (null when none matches).
    struct BoneBinding {
        Core::Matrix44 m_inverseBind;
        const TessarineResource::MeshBoneReference* m_record = nullptr;
        Scenegraph::Bone* m_bone = nullptr;
    };

    // One overlay per sub-material of the shown layer, and their list
    // (ObjectNodeMaterials.h).
    struct MaterialOverlay;
    class MaterialOverlayBuffer;

    ObjectNode();
    ~ObjectNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // A node showing the same object and layer, with the node's transform
    // and shared tracks; its own draw settings start at their defaults
    // until its owner applies them (no subdivision, no smoothing).
    Scenegraph::BaseNode* CreateClone() override;
    // Editor aid: the current layer's bounds as a box placed by the node's
    // world matrix.
    void UpdateCPU(Scenegraph::RenderContext* context) override;
    // Node's initialisation, then the bones are collected.
    void Initialise(Scenegraph::BaseNode* parent) override;
    // The node's envelopes, the line settings', then those of every
    // overlay's parameters.
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // Every overlay's material input and its parameters' texture inputs,
    // then the node's own.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // One recorded instance at the context's world matrix, drawn now in the
    // colour pass (RenderInstancePass for another pass): deformed again
    // (without subdivision), drawn with the node's own draw index, never
    // with lines.
    void RenderInstance(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void RenderInstancePass(RenderContext* context, int32_t passType);
    // 1 when the pointer (normalised device coordinates) lies within 0.03
    // of an edge of the current layer's bounding box placed by the node's
    // world matrix, with the distance written; else 0.
    int32_t PickTest(Scenegraph::RenderContext* context, float x, float y, float* hitDistance) override;
    // The unit box (corners at ±1) scaled and moved onto the current layer's
    // bounds, then placed by the node's world matrix.
    Core::Matrix44 GetBoundsMatrix() const;

    // The current layer's geometry for an object node input: the node's own
    // per-draw state (its deformed buffers) with `prepare`, the layer's
    // buffers where the state holds none, the layer's first surface colour.
    // Builds the layer's GPU buffers when missing; false without a layer.
    bool FillObjectInstance(ObjectInstanceData& record, RenderContext& context, bool prepare,
                            float localTime) override;

    // Holds the handle with the handler's reference for it; the previous
    // one is given back. The overlays are rebuilt for the layer shown.
    void SetObject(ObjectLoaderHandler* handler, ObjectLoaderHandler::ObjectHandle handle);
    // Chooses the layer by number and rebuilds the overlays.
    void SetLayerNumber(uint32_t number);
    // The uber shader the node draws with (one reference held); null: the
    // default uber shader.
    void SetShader(Shader* shader);
    Shader* GetShader() const { return m_uberShader.Get(); }
    TessarineResource::Object* GetObject() const { return m_object ? *m_object : nullptr; }
    // The layer numbered by the layer number, or by the rounded "Layer
    // Index" when the object has more than one; null without one.
    ObjectLayer* GetCurrentLayer() const;
    TessarineResource::ObjectLayer* GetCurrentObjectLayer() const override;

    // The levels a layer of that many polygons subdivides to: one more
    // while below the request and below 524,288 polygons, the count
    // multiplied by four each time.
    static uint32_t LimitSubdivisionLevels(uint32_t polygons, uint32_t requested);

    void PrepareDraw(RenderContext* context, RenderManager* manager, bool full);
    // Before the scene's triangles are captured (ray tracing): the
    // sub-material states, then the layer's materials registered with the
    // render manager; nothing while inactive, dissolved (unless everything
    // is drawn) or without a layer.
    void PrepareCapture(RenderContext* context);

    // --- materials
    // Empties the overlays (for clones sharing them too) and adds one per
    // sub-material of the shown layer, seeded from its loaded state.
    void RebuildMaterialOverlays();
    int32_t GetMaterialOverlayCount() const;
    // Null past the overlays or without any.
    MaterialOverlay* GetMaterialOverlay(int32_t index) const;
    // The overlay of the sub-material, or null.
    MaterialOverlay* FindMaterialOverlay(const TessarineResource::SubMaterial* subMaterial) const;
    // Each own overlay takes the parameters of the other node's overlay of
    // the same sub-material, else of its first of the same name; returns
    // the own overlay count.
    int32_t CopyMaterialOverlaysFrom(const ObjectNode& other);
    // For every overlay with a sub-material: the selection fields reset,
    // then the first linked material that accepts, else the overlay's own
    // parameters, written into the sub-material's current state; the
    // layer's surfaces take the states.
    void UpdateSubMaterialStates(RenderContext* context);
    // A linked material node (an input selector stands for its selected
    // link) that is enabled and in its time range writes its parameters
    // into the sub-material's current state; a multi-material node writes
    // its two materials and its selection into the sub-material: true;
    // anything else: false.
    bool ApplyMaterialNode(Scenegraph::BaseNode* linked, TessarineResource::SubMaterial* subMaterial,
                           RenderContext* context);
    // Every parent-to-vertex child reads its point from the positions drawn
    // this frame (the deformed ones, else the layer's own), in object
    // space, and places itself below this node again.
    void UpdateParentToVertexChildren(RenderContext* context);
    void UploadBoneTransforms();
    // What a plain skin of the layer (the joints' pass and the normal and
    // tangent passes after it, nothing else) is made from: the layer's
    // buffers the passes read, the joints' transforms this frame and the
    // normal settings.
    uint64_t PlainSkinKey(const ObjectLayer& layer) const;
    // Whether the skin's joints are this frame's of the bound bones
    // (UpdateSkinJoints), not joints handed to the node.
    bool SkinnedByBones() const { return !m_boneBindings.empty() && m_boneBindings.size() == m_skinJoints.size(); }
    bool HasParentToVertexChildren() const;

    // Bones. The node looks for them below its skeleton search root: the
    // default skeleton root when one is set (the item an imported scene
    // says this object takes its bones from; not owned), else the node
    // itself. Initialise collects them; the bones whose weight-map-only
    // flag is clear also move the points near them (the falloff bones).
    void SetDefaultSkeletonRoot(Scenegraph::BaseNode* root) { m_defaultSkeletonRoot = root; }
    Scenegraph::BaseNode* GetDefaultSkeletonRoot() const { return m_defaultSkeletonRoot; }
    Scenegraph::BaseNode* GetSkeletonSearchRoot() { return m_defaultSkeletonRoot ? m_defaultSkeletonRoot : this; }
    // Depth first from the search root, parents before children, at most
    // kMaxBones: fills the bone list and the falloff bones. Nodes of one
    // search root share one walk while the hierarchy keeps its shape.
    void CollectBones();
    // The walks this thread's CollectBones calls have made so far (tests).
    static uint64_t GetBoneWalkCount();
    const std::vector<Scenegraph::Bone*>& GetBones() const { return m_allBones; }
    // Evaluates the search root's children at the context, so that the
    // bones stand where they stand at its time, then fills the joint
    // palette from the bindings.
    void PrepareSkeleton(Scenegraph::RenderContext* context);
    // The first of the bones that the skin-bone record names: a bone without
    // a weight-map name by its (not empty) node name; a bone with one by
    // that weight-map name, and by name too when the record has one.
    static Scenegraph::Bone* MatchSkinBone(const std::vector<Scenegraph::Bone*>& bones,
                                           const TessarineResource::MeshBoneReference& record);
    // One binding per skin-bone record of the shown layer, each with the
    // first collected bone that matches. Its matrix: the record's stored
    // bind matrix when m_useStoredBindMatrices is set (a file that keeps
    // the skin's bind pose, such as FBX), else the bone's inverse rest
    // transform, else (no bone) identity. None without a layer.
    void RebuildBoneBindings();
    const std::vector<BoneBinding>& GetBoneBindings() const { return m_boneBindings; }
    // The joint of a binding now: its matrix x the bone's world matrix x
    // the node's inverse world matrix (into the node's object space);
    // identity for a binding without a bone.
    Core::Matrix44 GetSkinJointTransform(const BoneBinding& binding) const;
    // The joint palette from the bindings (one joint per binding, what the
    // skin pass reads); left as it is while there are no bindings.
    void UpdateSkinJoints();
    static constexpr uint32_t kMaxBones = 1024;
    void DeformObject(RenderContext* context, RenderManager* manager, bool full, bool keepPrevious);

    // The option bytes of the context's draw settings, filled from the
    // node's switches by PrepareDraw; the layer's surfaces take them.
    // "Render Z Only" keeps the surfaces out of the colour passes (they
    // still fill the depth buffer in a depth pre-pass and cast shadows);
    // "Render To Shadows Only" keeps them in the shadow passes alone.
    enum DrawOption : int {
        kOptionLit, kOptionCastsShadows, kOptionCulling, kOptionRenderZOnly, kOptionShadowsOnly, kOptionCount
    };

    // Settings the owning document node copies in.
    // "Lit", "Casts Shadows", "Culling Enabled", "Render Z Only", "Render To Shadows Only"
    uint8_t m_drawOptions[kOptionCount] = {1, 1, 1, 0, 0};
    // "Colour Texture UV Set" and "Diffuse Texture UV Set".
    int32_t m_colourUVSet = 0;
    int32_t m_diffuseUVSet = 0;
    // Read by lightmap baking; negative document values are stored as 0.
    int32_t m_lightmapWidth = 256;
    int32_t m_lightmapHeight = 256;
    // The object's edges drawn as lines while "Lines Visible" exceeds 0.001.
    TessarineResource::LineMaterial m_lineMaterial;
    uint32_t m_layerNumber = 0;
    uint32_t m_subdivisionLevels = 0;
    int32_t m_deformerNormalMode = 0; // 0 smooth, other values flat
    // The document's deform effect (not owned); null runs the built-in one.
    BaseShader* m_deformerShader = nullptr;
    int32_t m_showWeightmap = 0;      // 0 off, else weight map index + 1
    int32_t m_tessellationEnabled = 0;
    // The subpatch distance an imported scene's object group hands the
    // node; kept for it, the drawing does not read it yet.
    float m_subpatchDistance = 15.0f;
    bool m_usePointLevelAnimation = false;
    // The skin-bone records' stored bind matrices bind the bones (set by the
    // loaders of files that store them); else the bones' rest poses do.
    bool m_useStoredBindMatrices = false;
    std::vector<SkinJoint> m_skinJoints;
    // Bones that move the points near them (not owned): each pulls the
    // points by its falloff over distance, optionally limited to a weight
    // map of the layer by its weight-map name.
    std::vector<Scenegraph::Bone*> m_falloffBones;
    std::vector<Scenegraph::Bone*> m_allBones;           // every bone collected, not owned
    std::vector<Scenegraph::BaseNode*> m_skeletonBranches; // the search root's children holding them, not owned
    std::vector<uint32_t> m_skeletonBranchIndices;         // each one's place among them when collected
    Scenegraph::BaseNode* m_defaultSkeletonRoot = nullptr; // not owned
    std::vector<std::pair<Morph*, float>> m_morphs;   // not owned; a weight of 0 leaves the morph out
    // A point cache played by the file's frame times at the context's time;
    // its points replace the layer's (after point-level animation).
    MDDFile* m_pointCache = nullptr;                  // not owned
    MDDChunkAnimation* m_chunkAnimation = nullptr;    // not owned
    float m_chunkAnimationFramesPerSecond = 30.0f;

    Scenegraph::Envelope m_layerIndex{"Layer Index", 0.0f};
    Scenegraph::Envelope m_objectDissolve{"Object Dissolve", 0.0f};
    Scenegraph::Envelope m_fertilizerTime{"Fertilizer Time", 1.0f};
    Scenegraph::Envelope m_fertilizerBackTime{"Fertilizer Back Time", 0.0f};
    Scenegraph::Envelope m_subdivisionNearDistance{"Subdivision Near Distance", 0.0f};
    Scenegraph::Envelope m_subdivisionDistance{"Subdivision Distance", 25.0f};
    Scenegraph::Envelope m_motionBlurVelocityScale{"Motion Blur Velocity Scale", 1.0f};
    Scenegraph::Envelope m_visible{"Visible", 1.0f};
    Scenegraph::Envelope m_plaSpeed{"Point-Level Animation Speed", 1.0f};
    Scenegraph::Envelope m_plaOffset{"Point-Level Animation Offset", 0.0f};
    Scenegraph::Envelope m_plaBlend{"Point-Level Animation Blend Amount", 1.0f};
    Scenegraph::Envelope m_maxTessellationFactor{"Max Tessellation Factor", 4.0f};
    Scenegraph::Envelope m_smoothingIterations{"Smoothing Iterations", 0.0f};
    Scenegraph::Envelope m_temporalSmoothing{"Deformer Temporal Smoothing", 0.0f};
    Scenegraph::Envelope m_normalSmoothingAngle{"Deformer Normal Smoothing Angle", 90.0f};
    Scenegraph::Envelope m_uvOutputScaleX{"UV Output Scale X", 1.0f};
    Scenegraph::Envelope m_uvOutputScaleY{"UV Output Scale Y", 1.0f};
    Scenegraph::Envelope m_uvOutputOffsetX{"UV Output Offset X", 0.0f};
    Scenegraph::Envelope m_uvOutputOffsetY{"UV Output Offset Y", 0.0f};

    float m_lastRenderTime = 0.0f;
    int32_t m_drawIndex = 0;
    ObjectGeometryState m_savedGeometryState;
    D3D11::StructuredBuffer* m_previousFrame = nullptr; // borrowed from the cache
    Core::Matrix44 m_world;
    Core::Ref<Shader> m_uberShader;
    Core::Matrix44 m_previousWorld; // the world matrix of the node's previous draw

    ObjectDeformerCleanupJob* GetCleanupJob() const { return m_cleanupJob; }
    D3D11::StructuredBuffer* GetSkinJointBuffer() const { return m_skinJointBuffer; }
    D3D11::StructuredBuffer* GetFalloffBoneBuffer() const { return m_falloffBoneBuffer; }

    // Floats of one falloff bone's record in the effect (192 bytes):
    // transform and inverse rest transform (transposed), position,
    // direction, falloff properties and weight-map indices.
    static constexpr uint32_t kFalloffBoneFloats = 48;
    // The record of a falloff bone: `toObject` takes the bone's world space
    // into the node's object space; `weightMaps` are the layer's weight-map
    // names (null without).
    static void PackFalloffBone(const Scenegraph::Bone& bone, const Core::Matrix44& toObject,
                                const std::vector<std::string>* weightMaps, float* record);

private:
    std::array<Scenegraph::Envelope*, 19> OwnEnvelopes();
    // Queues the edges as lines in the line settings' colour (step after
    // the surfaces in Render).
    void DrawLines(RenderContext* context, ObjectLayer* layer);
    // A depth pre-pass for the frame, so that surfaces drawn into depth only
    // hide what lies behind them.
    static void RequestDepthPrePass(RenderManager* manager);
    void HandOver(RenderContext* context, RenderManager* manager, ObjectLayer* layer, bool keepPrevious);
    void RegenerateNormals(RenderContext* context, ObjectLayer* layer);
    void UploadFalloffBones();
    // The deformer children that run now (enabled, in range or forced), in
    // order.
    std::vector<Scenegraph::BaseNode*> PlayingDeformers(const RenderContext& context, const RenderManager* manager) const;
    // The enabled folding children, in order.
    std::vector<Scenegraph::BaseNode*> FoldingChildren() const;
    // The steps of DeformObject, sharing one pass (defined beside them).
    struct DeformPass;
    void MoveDeformedPoints(DeformPass& pass);
    void SkinPoints(DeformPass& pass);
    void ShowWeightMap(DeformPass& pass);
    void SubdivideAndSmooth(DeformPass& pass);
    void BlendWithPreviousFrame(DeformPass& pass);
    // Each folding child folds the layer's points into the working output.
    void ApplyFolds(RenderContext* context, ObjectLayer* layer, const std::vector<Scenegraph::BaseNode*>& folds,
                    D3D11::StructuredBuffer* output);
    // The generic deformers before subdivision, on the working positions.
    void ApplyDeformers(RenderContext* context, ObjectLayer* layer, const std::vector<Scenegraph::BaseNode*>& deformers,
                        bool full);
    // A particle deformation child on the working positions: the points, the
    // layer's pieces or the node's bones (one set to run after a subdivision
    // level waits for it in a run that subdivides).
    void ApplyParticleDeformer(RenderContext* context, ObjectLayer* layer, ParticleDeformation& particles, bool levels);
    // The deformers set to run after subdivision level `level` (from 0) of
    // `count` levels.
    void ApplyLevelDeformers(RenderContext* context, ObjectLayer* layer,
                             const std::vector<Scenegraph::BaseNode*>& deformers, uint32_t level, uint32_t count);

    std::vector<BoneBinding> m_boneBindings;
    MaterialOverlayBuffer* m_overlayBuffer = nullptr; // one reference; shared with clones
    ObjectLoaderHandler* m_handler = nullptr; // one reference while a handle is held
    ObjectLoaderHandler::ObjectHandle m_object = nullptr;
    // The deform effect in use: the document's, else the built-in one.
    BaseShader* DeformEffect() const { return m_deformerShader ? m_deformerShader : m_deformEffect; }

    BaseShader* m_deformEffect = nullptr; // the built-in one, acquired on first use
    BaseShader* m_subdivisionEffect = nullptr;
    ObjectDeformerCleanupJob* m_cleanupJob = nullptr;
    bool m_hasDrawn = false;
    D3D11::StructuredBuffer* m_skinJointBuffer = nullptr;
    D3D11::StructuredBuffer* m_jointInfoBuffer = nullptr;
    std::unique_ptr<BoundingBoxDrawer> m_boundsDrawer; // made on the first editor draw
    D3D11::StructuredBuffer* m_falloffBoneBuffer = nullptr;
};

static_assert(ObjectNode::kTypeId == kObjectNodeTypeId);

} // namespace Tessarine::Fwd
