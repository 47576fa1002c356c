/*
 * Sets up the packing and the unpacking node, which share one list of modes, and marks the
 * run-time node as changed on every apply. The rows copy their values into the run-time node, so
 * neither class keeps document-side copies.
 */
#include "fwdfx/postfx/FwdUVAnimationProcessNodes.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kUVAnimationAttributes = "Attributes";
constexpr const char* kUVAnimationMode = "Mode";
// Both nodes number their modes from this list; a new or reordered entry changes the two together.
constexpr FXBase::PropertyChoice kUVAnimationModes[] = {{0, "RGBA (16 Bit)"}, {1, "RGB (12 Bit)"}};

} // namespace

// ---- Compress UV Animation

FwdCompressUVAnimationProcessNode::FwdCompressUVAnimationProcessNode()
    : FwdBasePostProcessNode("Compress UV Animation", false, false)
{
    BindSceneNode(&m_node);
    using N = Fwd::CompressUVAnimationPostProcessNode;
    using Row = FXBase::PropertyRow<N>;
    static const Row kRows[] = {
            Row{kUVAnimationAttributes, kUVAnimationMode, "1"}.Copies(&N::m_mode).NumberedChoices(kUVAnimationModes),
            Row{kUVAnimationAttributes, "Flip V", "0"}
                    .Copies(&N::m_flipV)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row::Of(kUVAnimationAttributes, Fwd::kCompressUVAnimationPostProcessNodeParameters, &N::m_quantisation),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

// m_node is destroyed before the base, so the base must let go of it here.
FwdCompressUVAnimationProcessNode::~FwdCompressUVAnimationProcessNode() { BindSceneNode(nullptr); }

void FwdCompressUVAnimationProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    // Set after the base has applied its part, and without comparing old and new values: an apply
    // that alters nothing still marks the node.
    OwnTarget(target, m_node).m_changed = true;
}

// ---- Decompress UV Animation

FwdDecompressUVAnimationProcessNode::FwdDecompressUVAnimationProcessNode()
    : FwdBasePostProcessNode("Decompress UV Animation", false, false)
{
    BindSceneNode(&m_node);
    using N = Fwd::DecompressUVAnimationPostProcessNode;
    using Row = FXBase::PropertyRow<N>;
    // The default "1" must stay equal to the one in the compressing node's row, or a freshly made
    // pair would pack in one mode and unpack in the other.
    static const Row kRows[] = {
            Row{kUVAnimationAttributes, kUVAnimationMode, "1"}.Copies(&N::m_mode).NumberedChoices(kUVAnimationModes)};
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdDecompressUVAnimationProcessNode::~FwdDecompressUVAnimationProcessNode() { BindSceneNode(nullptr); }

void FwdDecompressUVAnimationProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    OwnTarget(target, m_node).m_changed = true;
}

} // namespace Tessarine::FwdFX
