#pragma once
// Modifiers of a depth-image mesh: plain scene nodes placed as children of
// a KinectMeshNode (or of another modifier) that reshape its mesh on the
// GPU in the middle of its generation, after smoothing and before the
// vertices are compacted. Smooth averages every vertex with its edge
// neighbours; collapse folds rings of neighbours into noise- or
// picture-chosen centres; extrude pushes faces out along a direction,
// as caps with sides or as pyramids; clone keeps time-delayed, shifted and
// fading copies of the mesh; project image paints an image plane's picture
// onto the vertex colours or cuts holes where it is dark.

#include "core/system/Ref.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class KinectMeshNode;
class RenderContext;
class RenderManager;

// The buffer work the mesh node and its modifiers share.
namespace KinectMeshBuffers {
// A borrowed buffer with a counter (reset to 0), or null.
D3D11::StructuredBuffer* BorrowCounted(uint32_t count, uint32_t elementSize);
// A borrowed buffer whose words are all the value. With a context and an
// effect of the mesh passes, a large buffer is cleared by one of those
// passes (the device's own clear of a buffer may run on the calling
// thread); otherwise by the device.
D3D11::StructuredBuffer* BorrowCleared(uint32_t count, uint32_t elementSize, uint32_t value, bool counter,
                                       RenderContext* context = nullptr, BaseShader* effect = nullptr);
// Sets every word of the buffer to the value, as BorrowCleared does.
void ClearWords(D3D11::StructuredBuffer* buffer, uint32_t value, RenderContext* context, BaseShader* effect);
// The bytes of the mesh buffers the device has cleared itself (not by a
// pass) since the program started.
uint64_t DeviceClearedBytes();
// A created argument buffer of the kind.
Core::Ref<D3D11::DrawIndirectArgumentBuffer> MakeArguments(int32_t kind);
// Back to the cache; the pointer becomes null.
void Return(D3D11::StructuredBuffer*& buffer);
void GridDispatch(RenderContext* context, BaseShader* effect, const char* technique, uint32_t x, uint32_t y);
void IndirectDispatch(RenderContext* context, BaseShader* effect, const char* technique,
                      D3D11::DrawIndirectArgumentBuffer* arguments);
// Binds the picture and transforms of every counting image plane of the
// input (the last one wins); `any` tells whether one counted.
void WalkProjectedImages(Scenegraph::NodeInput& input, RenderContext* context, BaseShader* effect, bool& any);
// A named GPU profiler section open for the scope (nothing without the
// device's timer), so that every way out of a pass closes it.
class ProfilerSection {
public:
    explicit ProfilerSection(const char* name);
    ~ProfilerSection();
    ProfilerSection(const ProfilerSection&) = delete;
    ProfilerSection& operator=(const ProfilerSection&) = delete;
    // Closes this section and opens the next under another name.
    void Next(const char* name);

private:
    bool m_open = false;
};
} // namespace KinectMeshBuffers

// What a modifier type's declaration gives beside its identity: its rows as
// kModifierRows, the "Shader" first (a shader resource the document side
// keeps and hands over as the modifier's m_generatorShader).
template <class N>
constexpr Scenegraph::PropertyRow<N> KinectModifierShaderRow()
{
    return Scenegraph::PropertyRow<N>{"Attributes", "Shader", "0"}.Kind(Scenegraph::kRowResource);
}

class KinectMeshModifierBaseNode : public Scenegraph::BaseNode {
public:
    static constexpr uint32_t kPrime = 1621;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseNode::kTypeId, kPrime);
    static constexpr const char* kEffectName = "KinectMeshGeneratorShader.fx";

    KinectMeshModifierBaseNode();
    ~KinectMeshModifierBaseNode() override;
    uint32_t GetTypeId() const override { return kTypeId; }

    virtual void ApplyModifier(RenderContext* context, KinectMeshNode* mesh) = 0;
    // Adds this modifier's own geometry to a draw another node makes with
    // the mesh's buffers; nothing by default.
    virtual void BindDrawParameters(RenderContext*, RenderManager*, KinectMeshNode*, BaseShader*) {}
    // This modifier when enabled, then every modifier child (enabled or
    // not: each decides for itself), in child order.
    void ApplyModifierTree(RenderContext* context, KinectMeshNode* mesh);

    BaseShader* m_generatorShader = nullptr; // not owned; null: the shared generator

protected:
    BaseShader* GetEffect();

private:
    BaseShader* m_sharedGenerator = nullptr; // one user of the shared effect
};

class KinectMeshSmoothNode : public Scenegraph::WithParameters<KinectMeshSmoothNode, KinectMeshModifierBaseNode> {
public:
    KinectMeshSmoothNode();
    void ApplyModifier(RenderContext* context, KinectMeshNode* mesh) override;
    Scenegraph::Envelope m_iterations;
};

inline constexpr Scenegraph::Parameter<KinectMeshSmoothNode> kKinectMeshSmoothNodeParameters[] = {
        {&KinectMeshSmoothNode::m_iterations, "Iterations", "1"},
};
constexpr const auto& ParametersOf(const KinectMeshSmoothNode*) { return kKinectMeshSmoothNodeParameters; }

struct KinectMeshSmoothNodeType : Scenegraph::NodeTypeDeclaration<KinectMeshSmoothNode> {
    using N = KinectMeshSmoothNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"960B2100-3FF2-417F-B0C4-F2AE197D9AE2",
                                                            "Kinect Mesh Smooth Modifier",
                                                            "Kinect Mesh Smooth Modifier",
                                                            "Test",
                                                            0xFFAAFF,
                                                            "FwdKinectMeshSmoothModifierNode"};
    static constexpr Row kModifierRows[] = {
            KinectModifierShaderRow<N>(),
            Row::Of("Attributes", kKinectMeshSmoothNodeParameters, &N::m_iterations),
    };
};

class KinectMeshCollapseNode : public Scenegraph::WithParameters<KinectMeshCollapseNode, KinectMeshModifierBaseNode> {
public:
    KinectMeshCollapseNode();
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyModifier(RenderContext* context, KinectMeshNode* mesh) override;
    Scenegraph::NodeInput m_projectImage{"Project Image", 1000};
    Scenegraph::Envelope m_iterations;
};

inline constexpr Scenegraph::Parameter<KinectMeshCollapseNode> kKinectMeshCollapseNodeParameters[] = {
        {&KinectMeshCollapseNode::m_iterations, "Iterations", "1"},
};
constexpr const auto& ParametersOf(const KinectMeshCollapseNode*) { return kKinectMeshCollapseNodeParameters; }

struct KinectMeshCollapseNodeType : Scenegraph::NodeTypeDeclaration<KinectMeshCollapseNode> {
    using N = KinectMeshCollapseNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"4A4FD1EA-164E-43C2-99C5-93D632B08D2C",
                                                            "Kinect Mesh Collapse Modifier",
                                                            "Kinect Mesh Collapse Modifier",
                                                            "Test",
                                                            0xFFAAFF,
                                                            "FwdKinectMeshCollapseModifierNode"};
    static constexpr Row kModifierRows[] = {
            KinectModifierShaderRow<N>(),
            Row::Of("Attributes", kKinectMeshCollapseNodeParameters, &N::m_iterations),
    };
};

class KinectMeshExtrudeNode : public Scenegraph::WithParameters<KinectMeshExtrudeNode, KinectMeshModifierBaseNode> {
public:
    KinectMeshExtrudeNode();
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyModifier(RenderContext* context, KinectMeshNode* mesh) override;
    Scenegraph::NodeInput m_projectImage{"Project Image", 1000};
    Scenegraph::NodeInput m_extrudeTransform{"Extrude Transform", 1000};
    Scenegraph::Envelope m_extrudeDistance;
    Scenegraph::Envelope m_minExtrudePolyArea;
    float m_extrudeColour[4] = {1, 1, 1, 1};
    int32_t m_extrudePoints = 0;
};

inline constexpr Scenegraph::Parameter<KinectMeshExtrudeNode> kKinectMeshExtrudeNodeParameters[] = {
        Scenegraph::Parameter<KinectMeshExtrudeNode>{&KinectMeshExtrudeNode::m_extrudeDistance, "Extrude Distance", "1"}
                .Feeds("EXTRUDEDISTANCE"),
        Scenegraph::Parameter<KinectMeshExtrudeNode>{&KinectMeshExtrudeNode::m_minExtrudePolyArea,
                                                     "Min Extrude Poly Area"}
                .Feeds("MINEXTRUDEPOLYAREA"),
};
constexpr const auto& ParametersOf(const KinectMeshExtrudeNode*) { return kKinectMeshExtrudeNodeParameters; }

class KinectMeshClonerNode : public Scenegraph::WithParameters<KinectMeshClonerNode, KinectMeshModifierBaseNode> {
public:
    // Vertices and faces the clone buffers hold.
    static constexpr uint32_t kCloneCapacity = 262144;

    KinectMeshClonerNode();
    ~KinectMeshClonerNode() override;
    void ApplyModifier(RenderContext* context, KinectMeshNode* mesh) override;
    void BindDrawParameters(RenderContext* context, RenderManager* manager, KinectMeshNode* mesh,
                            BaseShader* shader) override;
    virtual void ReleaseClones();

    D3D11::StructuredBuffer* GetClonePositions() const { return m_positions; }
    D3D11::StructuredBuffer* GetCloneFaces() const { return m_faces; }
    D3D11::StructuredBuffer* GetCloneVertexCount() const { return m_vertexCount; }
    D3D11::StructuredBuffer* GetCloneFaceCount() const { return m_faceCount; }
    // Copies made since construction.
    uint32_t GetCopyCount() const { return m_copies; }

    Scenegraph::Envelope m_spacing;
    Scenegraph::Envelope m_active;
    Scenegraph::Envelope m_timeOffset;
    Scenegraph::Envelope m_fadeRate;

private:
    float m_timer = 0.0f;
    uint32_t m_copies = 0;
    D3D11::StructuredBuffer* m_positions = nullptr;
    D3D11::StructuredBuffer* m_colours = nullptr;
    D3D11::StructuredBuffer* m_faces = nullptr;
    D3D11::StructuredBuffer* m_vertexCount = nullptr;
    D3D11::StructuredBuffer* m_faceCount = nullptr;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_faceDispatch;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_vertexDispatch;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_draw;
    Core::Ref<BaseGeometry> m_geometry;
};

inline constexpr Scenegraph::Parameter<KinectMeshClonerNode> kKinectMeshClonerNodeParameters[] = {
        Scenegraph::Parameter<KinectMeshClonerNode>{&KinectMeshClonerNode::m_spacing, "Spacing", "1"}.Feeds("ZOFFSET"),
        {&KinectMeshClonerNode::m_timeOffset, "Time Offset", "1"},
        {&KinectMeshClonerNode::m_active, "Active", "1"},
        {&KinectMeshClonerNode::m_fadeRate, "Fade Rate"},
};
constexpr const auto& ParametersOf(const KinectMeshClonerNode*) { return kKinectMeshClonerNodeParameters; }

struct KinectMeshClonerNodeType : Scenegraph::NodeTypeDeclaration<KinectMeshClonerNode> {
    using N = KinectMeshClonerNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"08DF6114-EE5B-485C-A25B-53990A03BA57",
                                                            "Kinect Mesh Clone Modifier",
                                                            "Kinect Mesh Clone Modifier",
                                                            "Test",
                                                            0xFFAAFF,
                                                            "FwdKinectMeshCloneModifierNode"};
    static constexpr Row kModifierRows[] = {
            KinectModifierShaderRow<N>(),
            Row::Of("Attributes", kKinectMeshClonerNodeParameters, &N::m_spacing),
            Row::Of("Attributes", kKinectMeshClonerNodeParameters, &N::m_timeOffset),
            Row::Of("Attributes", kKinectMeshClonerNodeParameters, &N::m_active),
            Row::Of("Attributes", kKinectMeshClonerNodeParameters, &N::m_fadeRate),
    };
};

class KinectMeshProjectImageNode
    : public Scenegraph::WithParameters<KinectMeshProjectImageNode, KinectMeshModifierBaseNode> {
public:
    enum ProjectMode : int32_t { kColours = 0, kCutHoles = 1 };
    KinectMeshProjectImageNode();
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyModifier(RenderContext* context, KinectMeshNode* mesh) override;
    Scenegraph::NodeInput m_projectImage{"Project Image", 1000};
    Scenegraph::Envelope m_alpha;
    int32_t m_projectMode = kColours;
    int32_t m_blendMode = 0;
};

inline constexpr Scenegraph::Parameter<KinectMeshProjectImageNode> kKinectMeshProjectImageNodeParameters[] = {
        Scenegraph::Parameter<KinectMeshProjectImageNode>{&KinectMeshProjectImageNode::m_alpha, "Alpha", "1"}.Feeds(
                "PROJECTIMAGEALPHA"),
};
constexpr const auto& ParametersOf(const KinectMeshProjectImageNode*) { return kKinectMeshProjectImageNodeParameters; }

struct KinectMeshProjectImageNodeType : Scenegraph::NodeTypeDeclaration<KinectMeshProjectImageNode> {
    using N = KinectMeshProjectImageNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"94C923BE-76DE-49E0-9CF7-AE6054979F9F",
                                                            "Kinect Mesh Project Image Modifier",
                                                            "Kinect Mesh Project Image Modifier",
                                                            "Test",
                                                            0xFFAAFF,
                                                            "FwdKinectMeshProjectImageModifierNode"};
    static constexpr Scenegraph::PropertyChoice kProjectModes[] = {{0, "Colours"}, {1, "Cut Holes"}};
    static constexpr Scenegraph::PropertyChoice kBlendModes[] = {
            {0, "Blend"}, {1, "Add"}, {2, "Subtract"}, {3, "Multiply"}};
    static constexpr Row kModifierRows[] = {
            KinectModifierShaderRow<N>(),
            Row::Of("Attributes", kKinectMeshProjectImageNodeParameters, &N::m_alpha),
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_projectMode).NumberedChoices(kProjectModes),
            Row{"Attributes", "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kBlendModes),
    };
};

} // namespace Tessarine::Fwd
