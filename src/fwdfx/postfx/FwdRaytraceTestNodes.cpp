/*
 * Connects four ray-tracing test nodes to their document properties, all by the same pattern. Each
 * constructor binds the embedded run-time node and adds a table of rows; some rows keep their
 * value in the document object, others refer straight to a member of the run-time node.
 * ApplyProperties runs the base class first, finds the target node and passes kept values on,
 * turning resources into effects or textures on the way. Each destructor unbinds the node.
 */
#include "fwdfx/postfx/FwdRaytraceTestNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kRaytraceAttributes = "Attributes";
constexpr const char* kShader = "Shader";
constexpr const char* kOctreeShader = "Octree Shader";
constexpr const char* kEnvmapImage = "Envmap Image";
constexpr const char* kEnvmapBrightness = "Envmap Brightness";
// One accepted resource type followed by a nullptr end mark; a further type goes before the mark.
constexpr const char* kEnvmapImageTypes[] = {kPostEffectImageResourceType, nullptr};
// Each number equals its label, so the kept value is the size itself and not an index into this
// list: choosing "128" stores 128.
constexpr FXBase::PropertyChoice kFieldSizes[] = {{32, "32"}, {64, "64"}, {128, "128"}, {256, "256"}};

} // namespace

// ---------------------------------------------------------------- "Raytracer"

FwdRayTracer::FwdRayTracer() : FwdBaseModifier("Raytracer")
{
    BindSceneNode(&m_node);
    using T = FwdRayTracer;
    using Row = FXBase::PropertyRow<Fwd::RaytracerNode, T>;
    // All three rows keep their values in this object, so a new row of this kind also needs a line
    // in ApplyProperties to reach the run-time node. The table is static and built once; its
    // member pointers are resolved against the object passed to AddPropertyRows.
    static const Row kRows[] = {
            Row{kRaytraceAttributes, kShader, "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            Row{kRaytraceAttributes, "Grid Shader", "0"}.Keeps(&T::m_gridShader).Accepts(kShaderResourceTypes),
            Row{kRaytraceAttributes, "Num Bounces", "0"}.Keeps(&T::m_numBounces),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdRayTracer::~FwdRayTracer()
{
    // Unbinds while m_node still exists, since members are destroyed only after this body.
    BindSceneNode(nullptr);
}

void FwdRayTracer::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    // The values go to the node found from the target, with m_node given as the alternative, so
    // don't write to m_node directly here.
    Fwd::RaytracerNode& node = FXBase::ApplyTargetOf<Fwd::RaytracerNode>(target, m_node);
    // What is kept is the resource, not its effect. The effect is looked up again on each apply,
    // so a different resource chosen in between is picked up the next time.
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    node.SetGridEffect(ShaderResource::GetShaderOf(m_gridShader));
    node.SetBounceCount(m_numBounces);
}

// ---------------------------------------------------------------- "SDF Ambient Occlusion"

FwdSDFAmbientOcclusionNode::FwdSDFAmbientOcclusionNode() : FwdBaseModifier("SDF Ambient Occlusion")
{
    BindSceneNode(&m_node);
    using T = FwdSDFAmbientOcclusionNode;
    using Row = FXBase::PropertyRow<Fwd::SDFAmbientOcclusionNode, T>;
    // The three field sizes default to 64, giving a 64 x 64 x 64 field, and each can be chosen on
    // its own, so the field need not be a cube.
    static const Row kRows[] = {
            Row{kRaytraceAttributes, kShader, "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            Row{kRaytraceAttributes, "Num Rays", "0"}.Keeps(&T::m_numRays),
            Row{kRaytraceAttributes, "SDF Width", "64"}.Keeps(&T::m_sdfWidth).NumberedChoices(kFieldSizes),
            Row{kRaytraceAttributes, "SDF Height", "64"}.Keeps(&T::m_sdfHeight).NumberedChoices(kFieldSizes),
            Row{kRaytraceAttributes, "SDF Depth", "64"}.Keeps(&T::m_sdfDepth).NumberedChoices(kFieldSizes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdSDFAmbientOcclusionNode::~FwdSDFAmbientOcclusionNode()
{
    BindSceneNode(nullptr);
}

void FwdSDFAmbientOcclusionNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::SDFAmbientOcclusionNode& node = FXBase::ApplyTargetOf<Fwd::SDFAmbientOcclusionNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    node.SetRayCount(m_numRays);
    // Width, height and depth go over in one call, so the node receives the three sizes together;
    // their order matters, as all are plain integers.
    node.SetFieldSize(m_sdfWidth, m_sdfHeight, m_sdfDepth);
}

// ---------------------------------------------------------------- "Reflection Raytracer"

FWDReflectionRaytracerNode::FWDReflectionRaytracerNode() : FwdBaseModifier("Reflection Raytracer")
{
    BindSceneNode(&m_node);
    using N = Fwd::ReflectionRaytracerNode;
    using T = FWDReflectionRaytracerNode;
    using Row = FXBase::PropertyRow<N, T>;
    // Two kinds of row are mixed here. The shaders and the image are kept in this object and
    // handed over by ApplyProperties, while "Envmap Brightness" and "Structure Type" name members
    // of the run-time node and need no line there.
    static const Row kRows[] = {
            Row{kRaytraceAttributes, kShader, "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            Row{kRaytraceAttributes, kOctreeShader, "0"}.Keeps(&T::m_octreeShader).Accepts(kShaderResourceTypes),
            Row{kRaytraceAttributes, kEnvmapImage, "0"}.Keeps(&T::m_envmapImage).Accepts(kEnvmapImageTypes),
            Row::Of(kRaytraceAttributes, Fwd::kReflectionRaytracerNodeParameters, &N::m_envmapBrightness)
                    .Default("1.0"),
            Row{kRaytraceAttributes, "Structure Type", "0"}.Copies(&N::m_structureType),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FWDReflectionRaytracerNode::~FWDReflectionRaytracerNode()
{
    BindSceneNode(nullptr);
}

void FWDReflectionRaytracerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::ReflectionRaytracerNode& node = FXBase::ApplyTargetOf<Fwd::ReflectionRaytracerNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    node.SetOctreeEffect(ShaderResource::GetShaderOf(m_octreeShader));
    // The kept image resource is turned into a texture here and stored in the node's member
    // directly, without a setter.
    node.m_environmentTexture = PostEffectImageTexture(m_envmapImage);
}

// ---------------------------------------------------------------- "Single Sheet Scattering"

FwdSingleSheetScatteringNode::FwdSingleSheetScatteringNode() : FwdBaseModifier("Single Sheet Scattering")
{
    BindSceneNode(&m_node);
    using N = Fwd::SingleSheetScatteringNode;
    using T = FwdSingleSheetScatteringNode;
    using Row = FXBase::PropertyRow<N, T>;
    // "Envmap Brightness", "Absorbtion" and "Photon Brightness" refer to node members, with
    // defaults of 1.0, 0.7 and 1.0. "Dynamic Scene" is copied as a plain value and starts at 1.
    static const Row kRows[] = {
            Row{kRaytraceAttributes, kShader, "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            Row{kRaytraceAttributes, kOctreeShader, "0"}.Keeps(&T::m_octreeShader).Accepts(kShaderResourceTypes),
            Row{kRaytraceAttributes, "Deep Pixel Shader", "0"}
                    .Keeps(&T::m_deepPixelShader)
                    .Accepts(kShaderResourceTypes),
            Row{kRaytraceAttributes, kEnvmapImage, "0"}.Keeps(&T::m_envmapImage).Accepts(kEnvmapImageTypes),
            Row::Of(kRaytraceAttributes, Fwd::kSingleSheetScatteringNodeParameters, &N::m_envmapBrightness)
                    .Default("1.0"),
            Row::Of(kRaytraceAttributes, Fwd::kSingleSheetScatteringNodeParameters, &N::m_absorbtion).Default("0.7"),
            Row::Of(kRaytraceAttributes, Fwd::kSingleSheetScatteringNodeParameters, &N::m_photonBrightness)
                    .Default("1.0"),
            Row{kRaytraceAttributes, "Dynamic Scene", "1"}.Copies(&N::m_dynamicScene).NumberedChoices(kNoYesChoices),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdSingleSheetScatteringNode::~FwdSingleSheetScatteringNode()
{
    BindSceneNode(nullptr);
}

void FwdSingleSheetScatteringNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    // The base runs first, so where both set the same thing, the values written below are the ones
    // that stay.
    FwdBaseModifier::ApplyProperties(target);
    Fwd::SingleSheetScatteringNode& node = FXBase::ApplyTargetOf<Fwd::SingleSheetScatteringNode>(target, m_node);
    // Brightness, absorption and the scene flag are not set in this method, because their rows
    // already name the node's own members.
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    node.SetOctreeEffect(ShaderResource::GetShaderOf(m_octreeShader));
    node.m_environmentTexture = PostEffectImageTexture(m_envmapImage);
}

} // namespace Tessarine::FwdFX
