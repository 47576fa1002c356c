#include "fwdfx/modifiers/FwdTextureBlender.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyChoices.h"

#include <iterator>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kBlenderGroup = "Attributes";
constexpr const char* kApplyType = "Apply Type";

constexpr FXBase::PropertyChoice kApplyTypes[] = {
        {0, "Colour Map"}, {1, "Diffuse Lightmap"}, {2, "Diffuse Projected Lightmap"}};

} // namespace

FwdTextureBlender::FwdTextureBlender() : FwdBaseModifier("Texture Blender")
{
    BindSceneNode(&m_node);
    using N = Fwd::TextureBlenderNode;
    using Row = FXBase::PropertyRow<N>;
    static const Row kRows[] = {
            Row{kBlenderGroup, kApplyType, "1"}.Copies(&N::m_applyType).Choices(kApplyTypes),
            Row{kBlenderGroup, "Brightness", "1"}.Drives(&N::m_brightness),
            Row{kBlenderGroup, "Contrast", "1"}.Drives(&N::m_contrast),
    };
    // Applied to the own node on every update.
    m_rows = &FXBase::AddPropertyRows(*this, kRows, std::size(kRows), nullptr);
    SetName("Texture Blender");
}

FwdTextureBlender::~FwdTextureBlender()
{
    BindSceneNode(nullptr);
}

void FwdTextureBlender::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    m_rows->ApplyTo(*this, m_node);
}

bool FwdTextureBlender::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    if (FXBase::PropertyChoices::IsFor(request, kApplyType) && request.m_code == Request::REQUEST_ANIMATABLE) {
        request.m_animatable = false;
        return true;
    }
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
