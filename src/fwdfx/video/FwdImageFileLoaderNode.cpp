#include "fwdfx/video/FwdImageFileLoaderNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/video/FwdBaseVideoProcessingNode.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using LoaderRow = FXBase::PropertyRow<Fwd::ImageFileLoaderNode>;
// The row of the file name, which the apply step copies.
constexpr size_t kFileNameRow = 0;

} // namespace

FwdImageFileLoaderNode::FwdImageFileLoaderNode() : FwdBaseModifier("Image File Loader")
{
    BindSceneNode(&m_node);
    SetColour(0xE6DC8A);
    static const LoaderRow kRows[] = {
            LoaderRow{"Attributes", "Filename", ""}.Kind(FXBase::kRowText),
            LoaderRow::Of("Attributes", Fwd::kImageFileLoaderNodeParameters, &Fwd::ImageFileLoaderNode::m_forceReload),
    };
    m_rows = &FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName(GetTypeName());
}

FwdImageFileLoaderNode::~FwdImageFileLoaderNode() { BindSceneNode(nullptr); }

void FwdImageFileLoaderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::ImageFileLoaderNode& node = FXBase::ApplyTargetOf(target, m_node);
    node.m_fileName = m_rows->Values().m_texts[kFileNameRow];
    node.m_needsProcessing = 1;
}

bool FwdImageFileLoaderNode::IsSourceAvailable() const { return m_node.GetLoadedTexture() != nullptr; }

bool FwdImageFileLoaderNode::AcceptsInputType(uint32_t runtimeTypeId) const
{
    return FwdBaseVideoProcessingNode::AcceptsVideoInput(runtimeTypeId);
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdImageFileLoaderNode>();

} // namespace Tessarine::FwdFX
