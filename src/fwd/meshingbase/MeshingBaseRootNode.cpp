/*
 * Keeps a root's generated shader in step with its tree and passes the frame's grid work on to the
 * children. PrepareGeneratedShader picks the template effect, lets the generator recompile when it
 * asks for it and returns the generator's shader. PrepareChildResources and ReleaseChildResources
 * bracket the use of the children's grid data.
 */
#include "fwd/meshingbase/MeshingBaseRootNode.h"

#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/meshingbase/MeshingBaseNode.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::Fwd {

namespace {

BaseGeometry* g_meshingRootQuad = nullptr; // the quad every root shares

} // namespace

MeshingBaseRootNode::MeshingBaseRootNode() : m_geometry(new BaseGeometry())
{
    // The member is a raw pointer that stands for one reference, given back by ReleaseShared in
    // the destructor.
    m_quadGeometry = TakeShared(g_meshingRootQuad, [] { return CreateQuadGeometry(false, false, false); });
}

MeshingBaseRootNode::~MeshingBaseRootNode() { ReleaseShared(m_quadGeometry, g_meshingRootQuad); }

void MeshingBaseRootNode::SetPrecompiledShader(const char* text, const void* bytes, size_t size)
{
    m_generator.SetPrecompiledShader(text, bytes, size);
}

MeshingBaseRootNode* MeshingBaseRootNode::LinkedRootOrThis(const Scenegraph::NodeInput& proceduralRoot) const
{
    // The fallback result is this node itself, and callers get a root they may change, so the
    // const has to come off here.
    auto* self = const_cast<MeshingBaseRootNode*>(this);
    return static_cast<MeshingBaseRootNode*>(MeshingPass::EffectiveRoot(proceduralRoot, self));
}

Core::Matrix44 MeshingBaseRootNode::BoxWorldOrOwn(const Scenegraph::NodeInput& boundingBox) const
{
    return MeshingPass::GridMatrix(boundingBox, *this);
}

void MeshingBaseRootNode::SetDocumentShader(BaseShader* shader)
{
    m_documentShader = Core::Ref<BaseShader>::Share(shader);
}

void MeshingBaseRootNode::ReleaseChildResources()
{
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        // Neither range nor enabled state is tested, so a child that was prepared and then left
        // its range still gives its resources back.
        if (child && child->IsKindOf(MeshingBaseNode::kTypeId))
            static_cast<MeshingBaseNode*>(child)->ReleaseGridResources();
    }
}

void MeshingBaseRootNode::PrepareChildResources(RenderContext* context, const Core::Matrix44& gridTransform,
                                                int32_t width, int32_t height, int32_t depth, int32_t flag0,
                                                int32_t flag1)
{
    if (!context) return;
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (child && child->IsKindOf(MeshingBaseNode::kTypeId) && child->IsInRangeAt(context->m_time))
            static_cast<MeshingBaseNode*>(child)->PrepareGridResources(context, gridTransform, width, height, depth,
                                                                       flag0, flag1);
    }
}

BaseShader* MeshingBaseRootNode::PrepareGeneratedShader(bool octree, bool worldSpaceInput, Scenegraph::BaseNode* root)
{
    // The fallback is stored, not just used: after this GetDocumentShader returns the class's
    // template too.
    if (!m_documentShader) m_documentShader = m_classShader;
    if (!m_documentShader) return nullptr;
    if (!root) root = this;
    // The compiled result lives in this node's generator even when the tree belongs to a linked
    // root.
    if (m_generator.NeedsRecompile(m_documentShader.Get(), root))
        m_generator.CompileForChildren(m_documentShader.Get(), root, octree, worldSpaceInput);
    return m_generator.GetShader();
}

} // namespace Tessarine::Fwd
