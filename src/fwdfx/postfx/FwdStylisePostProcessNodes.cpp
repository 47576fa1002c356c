#include "fwdfx/postfx/FwdStylisePostProcessNodes.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

const char* const kStyliseAttributes = "Attributes";
const char* const kTileSheet = "Tile Sheet";

const FXBase::PropertyRow<Fwd::VHSScanlinePostProcess> kScanlineBindings[] = {
        {kStyliseAttributes, "Intensity", "1.5", &Fwd::VHSScanlinePostProcess::m_intensity},
        {kStyliseAttributes, "Amount", "1", &Fwd::VHSScanlinePostProcess::m_amount},
        {kStyliseAttributes, "Scale X", "0.5", &Fwd::VHSScanlinePostProcess::m_scaleX},
        {kStyliseAttributes, "Scale Y", "0.5", &Fwd::VHSScanlinePostProcess::m_scaleY},
};

const FXBase::PropertyRow<Fwd::SharpenPostProcess> kSharpenBindings[] = {
        {kStyliseAttributes, "Amount", "1", &Fwd::SharpenPostProcess::m_amount},
        {kStyliseAttributes, "Radius", "1", &Fwd::SharpenPostProcess::m_radius},
};

// A "Resolution" that is negative, past what the effects take or not a
// number is recorded (they hold it there). From 0 up to 1 it counts as one
// cell down the frame, as it always has, without a record.
void RecordStyliseResolution(const FXBase::Node& node, const FXBase::Property* property)
{
    const auto* number = dynamic_cast<const FXBase::PropertyNumber*>(property);
    if (!number) return;
    const double value = number->GetChannelValue(0);
    const double used = std::isnan(value) ? 1.0 : std::clamp(value, 1.0, double(Fwd::kMaxStyliseResolution));
    if (used != value && !(value >= 0.0 && value < 1.0))
        RecordSizeClamp(node, "Resolution", value,
                        "is outside 1.." + std::to_string(int32_t(Fwd::kMaxStyliseResolution)),
                        std::to_string(int32_t(used)));
}

// Whether the request asks for the enabled state of a property named in
// the list; `enabled` is then what the switch says.
bool AnswerStyliseEnabled(R& request, std::initializer_list<const char*> names, bool enabled)
{
    if (request.m_code != R::REQUEST_ENABLED || !request.m_property) return false;
    const std::string& name = request.m_property->GetName();
    for (const char* n : names) {
        if (name == n) {
            request.m_enabled = enabled;
            return true;
        }
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------- Dither

FwdDitherPostProcess::FwdDitherPostProcess() : FwdBasePostProcessNode("Dither", true, true)
{
    BindSceneNode(&m_node);
    AddActiveProperty();
    AddIntProperty(kStyliseAttributes, "Mode", "0", &m_mode);
    AddShaderProperty();
}

FwdDitherPostProcess::~FwdDitherPostProcess() { BindSceneNode(nullptr); }

void FwdDitherPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::DitherPostProcessNode& node = OwnTarget(target, m_node);
    BindActive(node);
    node.m_mode = m_mode;
    HandOverShader(node);
}

bool FwdDitherPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
            {"Mode",
             R::WIDGET_DROPDOWN,
             {{0, "Bayer (Ordered)"},
              {1, "Atkinson (Error Diffusion)"},
              {2, "RGB 565 Error Diffusion"},
              {3, "HDR to RGB888 Error Diffusion"},
              {4, "HDR to RGB888 Bayer (Ordered)"}},
             {}},
    };
    return AnswerFromTable(request, answers) || FwdBasePostProcessNode::DescribeProperty(request);
}

// ---------------------------------------------------------------- VHS Scanlines

FwdVHSScanlinePostProcess::FwdVHSScanlinePostProcess() : FwdBasePostProcessNode("VHS Scanlines", true, true)
{
    BindSceneNode(&m_node);
    AddActiveProperty();
    FXBase::AddPropertyRows(*this, kScanlineBindings, m_node);
    AddShaderProperty();
}

FwdVHSScanlinePostProcess::~FwdVHSScanlinePostProcess() { BindSceneNode(nullptr); }

void FwdVHSScanlinePostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::VHSScanlinePostProcess& node = OwnTarget(target, m_node);
    BindActive(node);
    HandOverShader(node);
}

// ---------------------------------------------------------------- Sharpen

FwdSharpenPostProcess::FwdSharpenPostProcess() : FwdBasePostProcessNode("Sharpen", true, true)
{
    BindSceneNode(&m_node);
    AddShaderProperty();
    FXBase::AddPropertyRows(*this, kSharpenBindings, m_node);
}

FwdSharpenPostProcess::~FwdSharpenPostProcess() { BindSceneNode(nullptr); }

void FwdSharpenPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::SharpenPostProcess& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

// ---------------------------------------------------------------- Dot Matrix

FwdDotMatrixPostProcess::FwdDotMatrixPostProcess() : FwdBasePostProcessNode("Dot Matrix", true, true)
{
    BindSceneNode(&m_node);
    AddActiveProperty();
    AddFloatProperty(kStyliseAttributes, "Resolution", "128", nullptr);
    AddShaderProperty();
    AddResourceProperty(kStyliseAttributes, "Tile Image", "0", &m_tileImage);
    AddIntProperty(kStyliseAttributes, "Mode", "1", &m_mode);
    AddIntProperty(kTileSheet, "Use Tile Sheet", "0", &m_useTileSheet);
    AddIntProperty(kTileSheet, "Num Tiles X", "1", &m_tilesAcross);
    AddIntProperty(kTileSheet, "Num Tiles Y", "1", &m_tilesDown);
    AddIntProperty(kTileSheet, "Tile Layout", "0", &m_tileLayout);
}

FwdDotMatrixPostProcess::~FwdDotMatrixPostProcess() { BindSceneNode(nullptr); }

void FwdDotMatrixPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::DotMatrixPostProcess& node = OwnTarget(target, m_node);
    BindActive(node);
    BindEnvelope(kStyliseAttributes, "Resolution", 0, &node.m_resolution);
    RecordStyliseResolution(*this, FindProperty(kStyliseAttributes, "Resolution"));
    node.SetTileTexture(PostEffectImageTexture(m_tileImage));
    node.m_mode = m_mode;
    node.m_tileSheet = m_useTileSheet;
    // While the sheet is off the run-time node keeps the layout it last had.
    if (m_useTileSheet != 0) {
        node.m_tilesAcross = m_tilesAcross;
        node.m_tilesDown = m_tilesDown;
        node.m_tileLayout = m_tileLayout;
    }
    HandOverShader(node);
}

bool FwdDotMatrixPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    const auto* sheet = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kTileSheet, "Use Tile Sheet"));
    if (AnswerStyliseEnabled(request, {"Num Tiles X", "Num Tiles Y", "Tile Layout"},
                             sheet && sheet->GetChannelValue(0) != 0.0f))
        return true;
    static const std::vector<PropertyAnswer> answers = {
            {"Mode", R::WIDGET_DROPDOWN, {{0, "Flat"}, {1, "Colour"}, {2, "Scale"}, {3, "Colour and Scale"}}, {}},
            {"Tile Layout", R::WIDGET_DROPDOWN, {{0, "Random"}, {1, "By Colour"}, {2, "Like Sheet"}}, {}},
            {"Use Tile Sheet", R::WIDGET_CHECKBOX, {}, {}},
    };
    return AnswerFromTable(request, answers) || FwdBasePostProcessNode::DescribeProperty(request);
}

// ---------------------------------------------------------------- Pixellate

FwdPixellatePostProcess::FwdPixellatePostProcess() : FwdBasePostProcessNode("Pixellate", true, true)
{
    BindSceneNode(&m_node);
    AddActiveProperty();
    AddFloatProperty(kStyliseAttributes, "Resolution", "128", nullptr);
    AddIntProperty(kStyliseAttributes, "Colour Quantisation", "1", &m_quantisation);
    AddFloatProperty(kStyliseAttributes, "Colour Quantisation Steps", "32", nullptr);
    AddIntProperty(kStyliseAttributes, "CRT Emulation", "0", &m_crtEmulation);
}

FwdPixellatePostProcess::~FwdPixellatePostProcess() { BindSceneNode(nullptr); }

void FwdPixellatePostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::PixellatePostProcess& node = OwnTarget(target, m_node);
    BindActive(node);
    BindEnvelope(kStyliseAttributes, "Resolution", 0, &node.m_resolution);
    RecordStyliseResolution(*this, FindProperty(kStyliseAttributes, "Resolution"));
    node.m_quantisationMode = m_quantisation;
    BindEnvelope(kStyliseAttributes, "Colour Quantisation Steps", 0, &node.m_quantisationSteps);
    node.m_crtEmulation = m_crtEmulation;
}

bool FwdPixellatePostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    const auto* mode = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kStyliseAttributes,
                                                                                "Colour Quantisation"));
    if (AnswerStyliseEnabled(request, {"Colour Quantisation Steps"}, mode && mode->GetChannelValue(0) != 0.0f))
        return true;
    static const std::vector<PropertyAnswer> answers = {
            {"Colour Quantisation", R::WIDGET_DROPDOWN, {{0, "None"}, {1, "Step"}, {2, "Step + Dither"}}, {}},
            {"Colour Quantisation Steps", R::WIDGET_NUMBER, {}, {}},
            {"CRT Emulation", R::WIDGET_CHECKBOX, {}, {}},
    };
    return AnswerFromTable(request, answers) || FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
