/*
 * Sets up a document node that renders its children into a texture, and carries its settings to
 * the run-time node. The constructor binds the run-time node and registers a table of property
 * rows against it. Rows that copy or drive write to run-time fields, while the size and background
 * colour are kept on the document side, so ApplyProperties has to convert and pass on those three
 * itself. The destructor undoes the binding.
 */
#include "fwdfx/layers/FwdRenderToTextureNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kRenderToTextureAttributes = "Attributes";
using RenderToTextureRequest = FXBase::PropertyRequest;

using TextureRow = FXBase::PropertyRow<Fwd::RenderToTextureNode, FwdRenderToTextureNode>;
constexpr int32_t kCheckBox = RenderToTextureRequest::WIDGET_CHECKBOX;

// Sizes below 2 reach the run-time node as 1 (which raises them to its own
// minimum when it renders).
uint32_t TextureSize(int32_t value) { return value < 2 ? 1u : uint32_t(value); }

} // namespace

FwdRenderToTextureNode::FwdRenderToTextureNode() : FwdBaseModifier("Render To Texture")
{
    BindSceneNode(&m_node);
    SetColour(0xF5F5F5);
    SetNodeShape(2);
    SetName("Render To Texture");
    using N = Fwd::RenderToTextureNode;
    using T = FwdRenderToTextureNode;
    // Static, so the table is built by the first node constructed and shared by later ones. The
    // rows hold member pointers rather than addresses, which is why the node at hand is passed
    // along when they are added.
    static const TextureRow kRows[] = {
            TextureRow{kRenderToTextureAttributes, "Show Rendered Texture", "0"}.Copies(&N::m_showTexture).Widget(kCheckBox),
            TextureRow{kRenderToTextureAttributes, "Show Rendered Texture Alpha", "0"}
                    .Copies(&N::m_showTextureAlpha)
                    .Widget(kCheckBox),
            TextureRow{kRenderToTextureAttributes, "Disable Render To Texture (Pass Through)", "0"}
                    .Copies(&N::m_passThrough)
                    .Widget(kCheckBox),
            TextureRow{kRenderToTextureAttributes, "Width", "1024"}.Keeps(&T::m_width),
            TextureRow{kRenderToTextureAttributes, "Height", "1024"}.Keeps(&T::m_height),
            TextureRow{kRenderToTextureAttributes, "Background Colour", "0,0,0,0"}
                    .Keeps(&T::m_backgroundColour)
                    .Widget(RenderToTextureRequest::WIDGET_COLOUR),
            TextureRow{kRenderToTextureAttributes, "Use Main Output Aspect Ratio", "0"}.Copies(&N::m_useMainAspect).Widget(kCheckBox),
            TextureRow{kRenderToTextureAttributes, "Rendering Enabled", "1"}.Drives(&N::m_renderingEnabled),
            TextureRow{kRenderToTextureAttributes, "Deferred Lighting Enabled", "0"}.Copies(&N::m_deferredLighting).Widget(kCheckBox),
            TextureRow{kRenderToTextureAttributes, "Use Main Output Eye Position", "0"}
                    .Copies(&N::m_useMainEyePosition)
                    .Widget(kCheckBox),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

// The body runs before members and bases are destroyed, so the binding is dropped while m_node
// still exists.
FwdRenderToTextureNode::~FwdRenderToTextureNode()
{
    BindSceneNode(nullptr);
}

void FwdRenderToTextureNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::RenderToTextureNode* node = &FXBase::ApplyTargetOf<Fwd::RenderToTextureNode>(target, m_node);
    // A width of -8, 0 or 1 arrives as 1, and 1024 arrives unchanged; the test comes before the
    // unsigned cast, so a negative size cannot wrap to a huge one.
    node->m_textureWidth = TextureSize(m_width);
    node->m_textureHeight = TextureSize(m_height);
    std::copy(m_backgroundColour, m_backgroundColour + 4, node->m_backgroundColour);
}

} // namespace Tessarine::FwdFX
