/*
 * Narrows rendering and the camera search to the child that an animated index picks. Both
 * overrides work out the index afresh and check it against the child count before fetching the
 * child, then leave the traversal to the shared helpers.
 */
#include "scenegraph/logic/SelectChildNode.h"

#include "scenegraph/logic/ChosenChild.h"

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_selectChildNodeListed = ListParameterTable("SelectChildNode", kSelectChildNodeParameters);

} // namespace

namespace {

constexpr const char* kSource = "SelectChildNode";

} // namespace

SelectChildNode::SelectChildNode() { NameParameters(*this, kSelectChildNodeParameters); }

SelectChildNode::~SelectChildNode() = default;

uint32_t SelectChildNode::GetTypeId() const { return kTypeId; }

int32_t SelectChildNode::GetSelectedIndex() const
{
    // The small bias rescues values just under a whole number: 1.999995 selects child 2, not 1.
    // Truncation toward zero also means that -0.5 selects child 0.
    const float value = m_childNodeIndex.GetValue() + 0.00001f;
    // Out of the int range selects nothing (and is no undefined conversion).
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return -1;
    return int32_t(value);
}

void SelectChildNode::RenderChildren(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    // A disabled node drops the selection and behaves like its base class, here and in the camera
    // search.
    if (!m_enabled) {
        BaseNode::RenderChildren(parent, context, manager);
        return;
    }
    const int32_t index = GetSelectedIndex();
    const bool chosen = IsSelectable(index);
    // The cast to unsigned happens only once the index is known to be in range, so a negative
    // index never reaches GetChild.
    RenderChosenChild(*this, chosen, chosen ? GetChild(uint32_t(index)) : nullptr, context, manager, kSource, "node");
}

void SelectChildNode::CollectActiveCamera(float time, BaseCameraNode*& best, int32_t key)
{
    if (!m_enabled) {
        BaseNode::CollectActiveCamera(time, best, key);
        return;
    }
    const int32_t index = GetSelectedIndex();
    const bool chosen = IsSelectable(index);
    CollectCameraFromChosenChild(*this, chosen, chosen ? GetChild(uint32_t(index)) : nullptr, time, best, key, kSource,
                                 "node");
}

} // namespace Tessarine::Scenegraph
