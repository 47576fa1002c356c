// The run-time type ids of every node class the catalogue creates. A kind
// test (IsKindOf) passes a node whose id is a multiple of the number asked
// for, and every class multiplies its base's id by a prime of its own, so a
// kind test is only sound when no two classes share an id and a multiple of
// a class's id is always a class derived from it. Derivation is read from
// the classes' own run-time type information (the Itanium C++ ABI's base
// records, which GCC and Clang give every polymorphic class), not from the
// ids, so the check does not assume what it checks.
#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "core/system/BaseNode.h"
#include "core/system/Ref.h"
#include "fxbase/application/Node.h"
#include "fxbase/effect/BaseNodeTypes.h"
#include "fxbase/effect/Effect.h"
#include "fwd/cloners/ClonerBaseNode.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/meshingbase/MeshingBaseNode.h"
#include "fwd/meshingbase/MeshingBaseRootNode.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/familybase/ShadingBaseNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwd/cloners/BaseMoEffectorNode.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/fields/FieldAffectorNode.h"
#include "fwd/fields/FieldBaseRenderNode.h"
#include "fwd/fields/FieldEmitterNode.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/geometry/KinectMeshModifierNodes.h"
#include "fwd/generators/BaseGeneratorNode.h"
#include "fwd/geometry/BlockGridGeometryNode.h"
#include "fwd/geometry/CombineGeometryNode.h"
#include "fwd/geometry/ExtrudedSplineGeometryNode.h"
#include "fwd/geometry/FacialTrackingGeometryNode.h"
#include "fwd/geometry/GraphGeometryNode.h"
#include "fwd/geometry/KinectMeshNode.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/geometry/TextNode.h"
#include "fwd/images/Image2DNode.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/layers/RenderLayerNode.h"
#include "fwd/layers/RenderToTextureNode.h"
#include "fwd/meshing/MeshingMeshGeneratorNode.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "fwd/particles/ParticleGPUCacheEmitterNode.h"
#include "fwd/particles/ParticleGPUDisplacementNode.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/particles/ParticleGPUEventNode.h"
#include "fwd/particles/ParticleGPUMeshWrapRenderNode.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/particles/ParticleGPURenderNode.h"
#include "fwd/particles/ParticleGPUShadingNode.h"
#include "fwd/raytrace/PointCacheNode.h"
#include "fwd/raytrace/TriangleOctreeNode.h"
#include "fwd/shading/ColourRampNode.h"
#include "fwd/shading/ColourTextureRampNode.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Node.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/modifiers/BaseColourModifierNode.h"
#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/modifiers/BaseResourceModifierNode.h"
#include "scenegraph/text/TextNode.h"
#include "scenegraph/text/TextStringNode.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

using namespace Tessarine;

namespace {

std::string ClassName(const std::type_info& type)
{
    int status = 0;
    char* text = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && text ? text : type.name();
    std::free(text);
    return name;
}

// The class's bases as its type information records them: the one base of
// single inheritance, or each base of a class with several.
std::vector<const std::type_info*> BasesOf(const std::type_info& type)
{
    std::vector<const std::type_info*> bases;
    if (const auto* single = dynamic_cast<const abi::__si_class_type_info*>(&type))
        bases.push_back(single->__base_type);
    else if (const auto* multiple = dynamic_cast<const abi::__vmi_class_type_info*>(&type))
        for (unsigned i = 0; i < multiple->__base_count; ++i) bases.push_back(multiple->__base_info[i].__base_type);
    return bases;
}

bool DerivesFrom(const std::type_info& type, const std::type_info& base)
{
    if (type == base) return true;
    for (const std::type_info* b : BasesOf(type))
        if (DerivesFrom(*b, base)) return true;
    return false;
}

// A number the engine's kind tests and accepted-link lists pass to
// IsKindOf, with the class whose kind it means.
struct Kind {
    const char* m_name;
    uint64_t m_number;
    const std::type_info& m_class;
};

template <typename T>
Kind KindOf(const char* name, uint64_t number)
{
    return {name, number, typeid(T)};
}

const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
            KindOf<Scenegraph::Node>("Node", Scenegraph::Node::kTypeId),
            KindOf<Scenegraph::BaseCameraNode>("BaseCameraNode", Scenegraph::BaseCameraNode::kTypeId),
            KindOf<Scenegraph::CameraNode>("CameraNode", Scenegraph::CameraNode::kTypeId),
            KindOf<Scenegraph::BaseModifierNode>("BaseModifierNode", Scenegraph::BaseModifierNode::kTypeId),
            KindOf<Scenegraph::TextNode>("text", Scenegraph::TextNode::kTypeId),
            // the image kinds
            KindOf<Fwd::ColourRampNode>("colour ramp", Fwd::kColourRampPrime),
            KindOf<Fwd::ColourTextureRampNode>("colour texture ramp", Fwd::kColourTextureRampPrime),
            KindOf<Fwd::ImagePlaneNode>("image plane", Fwd::kImagePlanePrime),
            KindOf<Fwd::Image2DNode>("image 2D", Fwd::kImage2DPrime),
            KindOf<Fwd::RenderToTextureNode>("render to texture", Fwd::kRenderToTexturePrime),
            KindOf<Fwd::FieldNode>("field", Fwd::kFieldPrime),
            KindOf<Fwd::BaseGeneratorNode>("generator", Fwd::kGeneratorPrime),
            KindOf<Fwd::VideoProcessingBaseNode>("video processing", Fwd::ImageNodeInput::kVideoProcessingPrime),
            KindOf<Fwd::RenderLayerNode>("render layer", Fwd::RenderLayerNode::kTypeId),
            // geometry, particles and raytrace
            KindOf<Fwd::Primitive3DNode>("primitive 3D", Fwd::kPrimitive3DNodeTypeId),
            KindOf<Fwd::TextNode>("text geometry", Fwd::kTextGeometryNodeTypeId),
            KindOf<Fwd::KinectMeshNode>("Kinect mesh", Fwd::kKinectMeshNodeTypeId),
            KindOf<Fwd::FacialTrackingGeometryNode>("facial tracking geometry",
                                                    Fwd::kFacialTrackingGeometryNodeTypeId),
            KindOf<Fwd::TriangleOctreeNode>("triangle octree", Fwd::kTriangleOctreeNodeTypeId),
            KindOf<Fwd::PointCacheNode>("point cache", Fwd::kPointCacheNodeTypeId),
            // what an object input accepts
            KindOf<Fwd::ObjectNode>("object", Fwd::ObjectNodeInput::kObjectNode),
            KindOf<Fwd::Primitive3DNode>("object input: primitive 3D", Fwd::ObjectNodeInput::kPrimitive3DNode),
            KindOf<Fwd::CombineGeometryNode>("object input: combine", Fwd::ObjectNodeInput::kCombineGeometryNode),
            KindOf<Scenegraph::TextNode>("object input: text", Fwd::ObjectNodeInput::kTextNode),
            KindOf<Fwd::GraphGeometryNode>("object input: graph", Fwd::ObjectNodeInput::kGraphGeometryNode),
            KindOf<Fwd::FacialTrackingGeometryNode>("object input: facial tracking",
                                                    Fwd::ObjectNodeInput::kFacialTrackingGeometryNode),
            KindOf<Fwd::KinectMeshNode>("object input: Kinect mesh", Fwd::ObjectNodeInput::kKinectMeshNode),
            KindOf<Fwd::ExtrudedSplineGeometryNode>("object input: extruded spline",
                                                    Fwd::ObjectNodeInput::kExtrudedSplineGeometryNode),
            KindOf<Fwd::MeshingMeshGeneratorNode>("object input: meshing mesh generator",
                                                  Fwd::ObjectNodeInput::kMeshingMeshGeneratorNode),
            KindOf<Fwd::BlockGridGeometryNode>("object input: block grid", Fwd::ObjectNodeInput::kBlockGridGeometryNode),
            KindOf<Fwd::ParticleGPUMeshWrapRenderNode>("object input: mesh wrap",
                                                       Fwd::ObjectNodeInput::kParticleGPUMeshWrapRenderNode),
            // what a particle system gathers
            KindOf<Fwd::ParticleGPUNode>("particle system", Fwd::ParticleGPUKind::kSystem),
            KindOf<Fwd::ParticleGPURenderNode>("particle renderer", Fwd::ParticleGPUKind::kRender),
            KindOf<Fwd::ParticleGPUEmitterNode>("particle emitter", Fwd::ParticleGPUKind::kEmitter),
            KindOf<Fwd::ParticleGPUAffectorNode>("particle affector", Fwd::ParticleGPUKind::kAffector),
            KindOf<Fwd::ParticleGPUShadingNode>("particle shading", Fwd::ParticleGPUKind::kShading),
            KindOf<Fwd::ParticleGPUEventNode>("particle event", Fwd::ParticleGPUKind::kEvent),
            KindOf<Fwd::ParticleGPUDisplacementNode>("particle displacement", Fwd::ParticleGPUKind::kDisplacement),
            KindOf<Fwd::ParticleGPUCacheEmitterNode>("particle cache emitter", Fwd::ParticleGPUKind::kCacheEmitter),
            KindOf<Fwd::FieldNode>("particle walk: field", Fwd::ParticleGPUKind::kField),
            // family bases
            KindOf<Scenegraph::ClonerNode>("cloner", Scenegraph::ClonerNode::kTypeId),
            KindOf<Fwd::MeshingBaseNode>("meshing", Fwd::MeshingBaseNode::kTypeId),
            KindOf<Fwd::MeshingBaseRootNode>("meshing root", Fwd::MeshingBaseRootNode::kTypeId),
            KindOf<Fwd::ShadingBaseNode>("shading", Fwd::ShadingBaseNode::kTypeId),
            KindOf<Fwd::BasePostProcessNode>("post process", Fwd::BasePostProcessNode::kTypeId),
    };
    return kinds;
}

struct Created {
    const std::type_info* m_class;
    std::string m_type; // the node type that made it
    uint32_t m_id;
};

void Collect(Scenegraph::BaseNode* node, const std::string& type, std::map<std::type_index, Created>& out,
             std::set<const Scenegraph::BaseNode*>& seen)
{
    if (!node || !seen.insert(node).second) return;
    out.emplace(std::type_index(typeid(*node)), Created{&typeid(*node), type, node->GetTypeId()});
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i) Collect(node->GetChild(i), type, out, seen);
}

// Every run-time class a new node of each catalogue type embeds, with its
// children, by class.
std::map<std::type_index, Created> CreatedClasses()
{
    std::map<std::type_index, Created> classes;
    std::vector<Core::Ref<FXBase::Node>> kept;
    auto take = [&](FXBase::Node* created, const std::string& type) {
        Core::Ref<FXBase::Node> node(created);
        auto* effect = dynamic_cast<FXBase::Effect*>(node.Get());
        if (!effect) return;
        std::set<const Scenegraph::BaseNode*> seen;
        Collect(effect->GetRuntimeNode(), type, classes, seen);
        kept.push_back(node);
    };
    for (int32_t i = 0; i < FXBase::kNumBaseNodeTypes; ++i) {
        const FXBase::BaseNodeType* type = FXBase::GetBaseNodeType(i);
        if (type->m_create) take(type->m_create(), type->m_name);
    }
    std::set<std::string> made;
    for (const FwdFX::NodeTypeRow& row : FwdFX::kNodeTypeRows)
        if (made.insert(row.m_className).second) take(FwdFX::CreateBuiltNode(row.m_className), row.m_className);
    return classes;
}

const std::map<std::type_index, Created>& Classes()
{
    static const std::map<std::type_index, Created> classes = CreatedClasses();
    return classes;
}

TEST(CatalogueTypeIds, TheCatalogueCreatesRunTimeNodesOfManyClasses)
{
    // Guards the walk itself: the checks below are empty without it.
    EXPECT_GT(Classes().size(), 300u);
    EXPECT_TRUE(Classes().count(std::type_index(typeid(Fwd::RenderToTextureNode))));
}

// The ids of the created classes and of the family bases the catalogue makes
// no node of.
const std::vector<Kind>& BaseIds()
{
    static const std::vector<Kind> ids = {
            KindOf<Core::BaseNode>("", Core::BaseNode::kTypeId),
            KindOf<Scenegraph::BaseNode>("", Scenegraph::BaseNode::kTypeId),
            KindOf<Scenegraph::Node>("", Scenegraph::Node::kTypeId),
            KindOf<Scenegraph::BaseCameraNode>("", Scenegraph::BaseCameraNode::kTypeId),
            KindOf<Scenegraph::CameraNode>("", Scenegraph::CameraNode::kTypeId),
            KindOf<Scenegraph::BaseModifierNode>("", Scenegraph::BaseModifierNode::kTypeId),
            KindOf<Scenegraph::TextStringNode>("", Scenegraph::TextStringNode::kTypeId),
            KindOf<Scenegraph::BaseColourModifierNode>("", Scenegraph::BaseColourModifierNode::kTypeId),
            KindOf<Scenegraph::BaseResourceModifierNode>("", Scenegraph::BaseResourceModifierNode::kTypeId),
            KindOf<Scenegraph::BaseMoEffectorNode>("", Scenegraph::BaseMoEffectorNode::kTypeId),
            KindOf<Fwd::BaseObjectDeformerNode>("", Fwd::BaseObjectDeformerNode::kTypeId),
            KindOf<Fwd::KinectMeshModifierBaseNode>("", Fwd::KinectMeshModifierBaseNode::kTypeId),
            KindOf<Fwd::FieldAffectorNode>("", Fwd::FieldAffectorNode::kTypeId),
            KindOf<Fwd::FieldEmitterNode>("", Fwd::FieldEmitterNode::kTypeId),
            KindOf<Fwd::FieldBaseRenderNode>("", Fwd::FieldBaseRenderNode::kTypeId),
            KindOf<Fwd::ParticleGPUShadingNode>("", Fwd::ParticleGPUShadingNode::kTypeId),
            KindOf<Fwd::ParticleGPUDisplacementNode>("", Fwd::ParticleGPUDisplacementNode::kTypeId),
            KindOf<Scenegraph::ClonerNode>("", Scenegraph::ClonerNode::kTypeId),
            KindOf<Fwd::BaseGeneratorNode>("", Fwd::BaseGeneratorNode::kTypeId),
            KindOf<Fwd::VideoProcessingBaseNode>("", Fwd::VideoProcessingBaseNode::kTypeId),
            KindOf<Fwd::MeshingBaseNode>("", Fwd::MeshingBaseNode::kTypeId),
            KindOf<Fwd::MeshingBaseRootNode>("", Fwd::MeshingBaseRootNode::kTypeId),
            KindOf<Fwd::ShadingBaseNode>("", Fwd::ShadingBaseNode::kTypeId),
            KindOf<Fwd::BasePostProcessNode>("", Fwd::BasePostProcessNode::kTypeId),
            KindOf<Fwd::ParticleGPURenderNode>("", Fwd::ParticleGPURenderNode::kTypeId),
            KindOf<Fwd::ParticleGPUAffectorNode>("", Fwd::ParticleGPUAffectorNode::kTypeId),
            KindOf<Fwd::ParticleGPUEmitterNode>("", Fwd::ParticleGPUEmitterNode::kTypeId),
    };
    return ids;
}

std::vector<Kind> KnownIds()
{
    std::vector<Kind> known = BaseIds();
    for (const auto& [type, created] : Classes()) known.push_back({"", created.m_id, *created.m_class});
    return known;
}

// A class that declares no id of its own answers the id of the base that
// does: it is of that base's kind, and no kind test can name it apart.
bool AnswersABasesId(const Kind& c, const std::vector<Kind>& known)
{
    for (const Kind& k : known)
        if (k.m_class != c.m_class && k.m_number == c.m_number && DerivesFrom(c.m_class, k.m_class)) return true;
    return false;
}

// Two classes with one id are the class that declares it and classes
// derived from it that declare none.
TEST(CatalogueTypeIds, NoTwoClassesShareATypeId)
{
    const std::vector<Kind> known = KnownIds();
    for (size_t a = 0; a < known.size(); ++a)
        for (size_t b = a + 1; b < known.size(); ++b) {
            const Kind& x = known[a];
            const Kind& y = known[b];
            if (x.m_number != y.m_number || x.m_class == y.m_class) continue;
            bool declaredOnce = DerivesFrom(x.m_class, y.m_class) || DerivesFrom(y.m_class, x.m_class);
            for (const Kind& k : known)
                declaredOnce = declaredOnce || (k.m_number == x.m_number && DerivesFrom(x.m_class, k.m_class) &&
                                                DerivesFrom(y.m_class, k.m_class));
            EXPECT_TRUE(declaredOnce) << ClassName(x.m_class) << " and " << ClassName(y.m_class)
                                      << " both have type id " << x.m_number;
        }
}

// A node passing a kind test is of the kind's class: for every created
// class whose id is a multiple of a number the kind tests use, or of the id
// another class declares.
TEST(CatalogueTypeIds, AMultipleOfAKindsNumberIsAlwaysOfTheKindsClass)
{
    const std::vector<Kind> known = KnownIds();
    std::vector<Kind> kinds = Kinds();
    for (const Kind& k : known)
        if (!AnswersABasesId(k, known)) kinds.push_back(k);
    for (const auto& [type, created] : Classes())
        for (const Kind& kind : kinds) {
            if (kind.m_number <= 1 || created.m_id % kind.m_number != 0) continue;
            EXPECT_TRUE(DerivesFrom(*created.m_class, kind.m_class))
                    << ClassName(*created.m_class) << " (of " << created.m_type << ", id " << created.m_id
                    << ") passes the kind test of " << ClassName(kind.m_class) << " (" << kind.m_name << ' '
                    << kind.m_number << ") but is not one";
        }
}

} // namespace
