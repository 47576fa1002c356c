#pragma once
// The depth-camera node types of the geometry family. "Kinect Mesh" turns
// the colour, depth and mask images that feed it into a lit mesh (the
// run-time KinectMeshNode) and saves the current mesh as an OBJ file; five
// modifier types reshape that mesh on the GPU (smooth, collapse, extrude,
// clone, project an image); "Kinect1 Skeleton" drives a rig from a depth
// camera's body tracking, which needs a live sensor: without one its
// source is reported unavailable and the rig stands still.

#include "fwd/geometry/KinectMeshModifierNodes.h"
#include "fwd/geometry/KinectMeshNode.h"
#include "fwd/geometry/ObjWriter.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/KeptDeclaredRows.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/GeometryTypeOf.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/MaterialPropertyGroup.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fwd/input/KinectSkeletonNode.h"
#include "scenegraph/devices/KinectSkeletonNode.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The OBJ of a depth mesh: the engine's header, "o" and "g layer",
// the vertices, their texture coordinates when given, then one face a
// record of four indices (0xFFFFFFFF marks an unused corner; a face with
// fewer than three corners is left out).
Fwd::ObjWriter KinectMeshObj(const std::string& objectName, const std::vector<float>& positions,
                             const std::vector<float>& uvs, const std::vector<uint32_t>& faces, uint32_t vertexCount,
                             uint32_t faceCount);

struct KinectMeshValues {
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_generatorShader = nullptr;
    float m_constantColour[4] = {1, 1, 1, 1};
    float m_lineColour[4] = {0.5f, 0.5f, 0.5f, 1};
};

// Declared by its catalogue row and rows (GeometryTypeOf); the "Material"
// group, whose "Line Colour" row follows it, and the OBJ action are its own.
// A document-side class for answers of its own, values it keeps itself, an
// apply step of its own, property changes it handles, actions of its own.
class FwdKinectMeshNode : public GeometryTypeOf<FwdKinectMeshNode, Fwd::KinectMeshNode, KinectMeshValues> {
public:
    using N = Fwd::KinectMeshNode;
    using V = KinectMeshValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "FC30B2DA-6283-4AB4-93D9-85A85403F7E1";
    static constexpr int32_t kColour = 0xFFAAFF;
    static constexpr const char* kSaveMeshAction = "Save Mesh As Wavefront OBJ";
    static const Row kRows[];
    // After the material group.
    static const Row kLineColourRows[];

    FwdKinectMeshNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;

    // Writes the current mesh to the path; false (nothing written) when the
    // mesh is not there yet or the file cannot be written.
    bool SaveMeshAsObj(const std::string& path);

    Fwd::KinectMeshNode& GetMeshNode() { return m_node; }

private:
    FXBase::MaterialPropertyGroup m_material;
};

// What the five modifier types share: the generator shader their "Shader"
// row keeps.
struct KinectModifierValues {
    FXBase::Resource* m_shader = nullptr;
};

// The "Shader" row, first of each modifier type's rows.
template <class Runtime, class Owned>
constexpr FXBase::PropertyRow<Runtime, Owned> KinectShaderRow()
{
    return FXBase::PropertyRow<Runtime, Owned>{"Attributes", "Shader", "0"}
            .Keeps(&Owned::m_shader)
            .Accepts(kShaderResourceTypes);
}

// A Kinect mesh modifier type declared by its catalogue row and rows
// (GeometryTypeOf). The apply step hands the generator shader to any Kinect
// mesh modifier it is given (its own otherwise), then runs the type's own
// step, ApplyOwn(Runtime&), where it has one. A type declared beside its
// run-time class (DeclaredNodeType) gives its rows as kModifierRows, its
// "Shader" kept in the family's member.
template <class Self, class Runtime, class Owned = KinectModifierValues>
class KinectMeshModifierTypeOf : public GeometryTypeOf<Self, Runtime, Owned, FwdBaseModifier> {
public:
    using Row = FXBase::PropertyRow<Runtime, Owned>;
    static constexpr int32_t kColour = 0xFFAAFF;

    KinectMeshModifierTypeOf()
    {
        if constexpr (requires { Self::kModifierRows; }) this->DeclareRows(kKeptRows<Self>.m_rows);
    }

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        FwdBaseModifier::ApplyProperties(target);
        FXBase::ApplyTargetOf<Fwd::KinectMeshModifierBaseNode>(target, this->m_node).m_generatorShader =
                ShaderResource::GetShaderOf(this->m_shader);
        if constexpr (requires(Self& self, Runtime& node) { self.ApplyOwn(node); })
            static_cast<Self&>(*this).ApplyOwn(FXBase::ApplyTargetOf<Runtime>(target, this->m_node));
    }
    Runtime& GetModifierNode() { return this->m_node; }

private:
    template <class S>
    static constexpr auto kKeptRows =
            KeepDeclaredRows<Runtime, Owned>(S::kModifierRows, [](const Scenegraph::PropertyRow<Runtime>& d, Row& row) {
                if (d.m_kind != FXBase::kRowResource || std::string_view(d.m_name) != "Shader") return false;
                row = KinectShaderRow<Runtime, Owned>();
                return true;
            });
};

using FwdKinectMeshSmoothModifierNode = DeclaredNodeType<Fwd::KinectMeshSmoothNodeType, KinectMeshModifierTypeOf>;
using FwdKinectMeshCollapseModifierNode = DeclaredNodeType<Fwd::KinectMeshCollapseNodeType, KinectMeshModifierTypeOf>;

struct KinectExtrudeValues : KinectModifierValues {
    float m_extrudeColour[4] = {1, 1, 1, 1};
};

// A document-side class for values it keeps itself (the extrude colour), an
// apply step of its own.
class FwdKinectMeshExtrudeModifierNode
    : public KinectMeshModifierTypeOf<FwdKinectMeshExtrudeModifierNode, Fwd::KinectMeshExtrudeNode,
                                      KinectExtrudeValues> {
public:
    static constexpr const char* kClassId = "D2011A30-AC82-4529-99AC-24FDDE756C82";
    static const Row kRows[];
    FwdKinectMeshExtrudeModifierNode();
    // The colour into the extrude node.
    void ApplyOwn(Fwd::KinectMeshExtrudeNode& node);
};

using FwdKinectMeshCloneModifierNode = DeclaredNodeType<Fwd::KinectMeshClonerNodeType, KinectMeshModifierTypeOf>;
using FwdKinectMeshProjectImageModifierNode =
        DeclaredNodeType<Fwd::KinectMeshProjectImageNodeType, KinectMeshModifierTypeOf>;

struct KinectSkeletonValues {
    int32_t m_useActiveSkeleton = 1;
    int32_t m_avatarIndex = 0;
};

// Declared by its catalogue row and rows (GeometryTypeOf), which drive any
// depth-camera skeleton; the type answers "Kinect Mocap Skeleton", as its
// documents know it.
// A document-side class for answers of its own, values it keeps itself, an
// apply step of its own, hooks of its own.
class FwdKinectSkeletonNode
    : public GeometryTypeOf<FwdKinectSkeletonNode, Fwd::KinectSkeletonNode, KinectSkeletonValues> {
public:
    using N = Scenegraph::KinectSkeletonNode;
    using V = KinectSkeletonValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "FABF0440-FA89-49c4-96BD-A330C68BD6A1";
    static constexpr const char* kTypeName = "Kinect Mocap Skeleton";
    static constexpr uint32_t kApplyTypeId = Scenegraph::KinectSkeletonNode::kTypeId;
    static const Row kRows[];

    FwdKinectSkeletonNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // A render device, a depth-camera handler with a skeleton sensor 0 and
    // a current frame with a tracked body; false otherwise (always here:
    // this platform has no depth-camera runtime).
    bool IsSourceAvailable() const;

    Scenegraph::KinectSkeletonNode& GetSkeletonNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
