// The generators' answers to the render core (familybase/FamilyHooks.h).
#include "fwd/familybase/FamilyHooks.h"
#include "fwd/generators/BaseGeneratorNode.h"

namespace Tessarine::Fwd::FamilyHooks {

bool GeneratorSlotTexture(Scenegraph::BaseNode* node, D3D11::Texture*& yielded)
{
    BaseGeneratorNode* generator = BaseGeneratorNode::FromNode(node);
    if (!generator) return false;
    generator->m_outputRequested = true;
    yielded = generator->GetOutputTexture();
    return true;
}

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

} // namespace Tessarine::Fwd::FamilyHooks
