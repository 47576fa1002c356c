// The generators' answers to the render core (familybase/FamilyHooks.h).
#include "fwd/familybase/FamilyHooks.h"
#include "fwd/generators/BaseGeneratorNode.h"

namespace Tessarine::Fwd::FamilyHooks {

// The request comes first, so asking for the texture also marks the generator as needed. For other
// nodes the first call fails and yielded stays untouched.
bool GeneratorSlotTexture(Scenegraph::BaseNode* node, D3D11::Texture*& yielded)
{
    return RequestGeneratorOutput(node) && GeneratorImage(node, yielded);
}

// True says that the node is a generator, not that an image exists: yielded takes whatever
// GetOutputTexture returns.
bool GeneratorImage(Scenegraph::BaseNode* node, D3D11::Texture*& yielded)
{
    BaseGeneratorNode* generator = BaseGeneratorNode::FromNode(node);
    if (!generator) return false;
    yielded = generator->GetOutputTexture();
    return true;
}

bool RequestGeneratorOutput(Scenegraph::BaseNode* node)
{
    BaseGeneratorNode* generator = BaseGeneratorNode::FromNode(node);
    if (!generator) return false;
    generator->m_outputRequested = true;
    return true;
}

// The address of the caller's own pointer is passed on, so the generator can put another target in
// it.
bool EmitGenerator2D(Scenegraph::BaseNode* node, RenderContext* context, D3D11::RenderTarget*& colour)
{
    BaseGeneratorNode* generator = BaseGeneratorNode::FromNode(node);
    if (!generator) return false;
    generator->Emit2D(context, &colour);
    return true;
}

// Reading leaves the flag set; it stays so until ClearGeneratorParametersChanged is called.
bool GeneratorParametersChanged(Scenegraph::BaseNode* node)
{
    BaseGeneratorNode* generator = BaseGeneratorNode::FromNode(node);
    return generator && generator->m_parametersChanged;
}

void ClearGeneratorParametersChanged(Scenegraph::BaseNode* node)
{
    if (BaseGeneratorNode* generator = BaseGeneratorNode::FromNode(node)) generator->m_parametersChanged = false;
}

} // namespace Tessarine::Fwd::FamilyHooks
