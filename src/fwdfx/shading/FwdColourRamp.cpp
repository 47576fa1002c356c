/*
 * Edits a colour ramp whose visible colour properties follow a count, and writes the ramp to PNG.
 * The colours live in this type's m_colours, to which the properties are bound; ApplyProperties
 * copies the whole array into the run-time node. A change of count adds or removes properties and
 * sets the node's count at once. Both paths mark the node's textures dirty. The exports read the
 * run-time node, so they show the colours last applied to it.
 */
#include "fwdfx/shading/FwdColourRamp.h"

#include "core/system/Ref.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/image/TextureFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Tessarine::FwdFX {

namespace {

namespace Gpu = Platform::Gpu;

const char* const kColours = "Colours";
constexpr const char* kNumControlPoints = "Num Control Points";
const char* const kExportPalette = "Export Palette As Image";
const char* const kExportGradient = "Export Gradient As Image";
constexpr int32_t kMaxColours = int32_t(Fwd::ColourRampTexture::kMaxColours);

std::string ColourName(int32_t k)
{
    char name[32];
    std::snprintf(name, sizeof(name), "Colour %d", k);
    return name;
}

bool SavePng(D3D11::Texture* texture, const std::string& path)
{
    Gpu::Context* context = D3D11::RenderDevice::GetGpuContext();
    // The tests run left to right, so a missing texture or GPU context gives false before the save
    // is tried; a negative save result also counts as failure.
    return texture && texture->GetTexture() && context &&
           Gpu::SaveTextureToFile(context, texture->GetTexture(), Gpu::IFF_PNG, path.c_str()) >= 0;
}

} // namespace

FwdColourRamp::FwdColourRamp()
{
    // All the entries are filled, not just the two shown, because ShowColours later takes a new
    // property's starting text from them.
    for (auto& colour : m_colours) std::fill(colour, colour + 4, 1.0f);
    // The colours come and go with the control-point count.
    AddFloatProperty(kColours, ColourName(0), "1,1,1,1", m_colours[0]);
    // Two properties match the default "2" of the "Num Control Points" row.
    AddFloatProperty(kColours, ColourName(1), "1,1,1,1", m_colours[1]);
    SetColour(0xE6DC8A);
}

void FwdColourRamp::ShowColours(int32_t count)
{
    FXBase::PropertyGroup* group = FindGroup(kColours);
    if (!group) return;
    for (int32_t k = 0; k < kMaxColours; ++k) {
        const std::string name = ColourName(k);
        FXBase::Property* property = group->FindProperty(name);
        // Only the differences are touched. Going from 2 to 4 adds "Colour 2" and "Colour 3";
        // going from 4 to 1 removes "Colour 1" to "Colour 3". The values stay in m_colours, which
        // is why a colour that returns has its last value.
        if (k >= count && property) {
            group->RemoveAndReleaseProperty(property);
        } else if (k < count && !property) {
            char text[96];
            const float* c = m_colours[k];
            std::snprintf(text, sizeof(text), "%f,%f,%f,%f", double(c[0]), double(c[1]), double(c[2]), double(c[3]));
            group->AddFloatProperty(name, text, m_colours[k]);
        }
    }
}

int FwdColourRamp::OnPropertyChanged(FXBase::Property* property)
{
    if (property && property->GetName() == kNumControlPoints) {
        // The property's own value: the field follows it at the next evaluation.
        auto* number = dynamic_cast<FXBase::PropertyNumber*>(property);
        // The channel value is a float and is cut to a whole number; a property that is not a
        // PropertyNumber falls back to the node's present count. The clamp then turns 0 into 1 and
        // 20 into 16.
        const int32_t value = number ? int32_t(number->GetChannelValue(0)) : int32_t(m_node.m_numColours);
        const int32_t n = std::clamp(value, 1, kMaxColours);
        ShowColours(n);
        m_node.m_numColours = uint32_t(n);
        m_node.m_texturesDirty = true;
    }
    return FwdBaseModifier::OnPropertyChanged(property);
}

void FwdColourRamp::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::ColourRampNode& node = FXBase::ApplyTargetOf<Fwd::ColourRampNode>(target, m_node, kApplyTypeId);
    // The full array is copied whatever the count, so raising the count later finds valid colours
    // in the node.
    std::memcpy(node.m_colours, m_colours, sizeof(m_colours));
    node.m_texturesDirty = true;
}

bool FwdColourRamp::DescribeProperty(FXBase::PropertyRequest& request)
{
    using R = FXBase::PropertyRequest;
    // Searching backwards from position 0 makes this a prefix test: "Colour 0" and "Colour 15"
    // match, "Num Control Points" does not.
    if (request.m_property && request.m_code == R::REQUEST_WIDGET_KIND &&
        request.m_property->GetName().rfind("Colour", 0) == 0) {
        request.m_widgetKind = R::WIDGET_COLOUR;
        return true;
    }
    return FwdBaseModifier::DescribeProperty(request);
}

void FwdColourRamp::ListActions(std::vector<FXBase::NodeAction>& actions)
{
    for (const char* name : {kExportPalette, kExportGradient}) {
        FXBase::NodeAction action;
        action.m_name = name;
        actions.push_back(action);
    }
}

void FwdColourRamp::RunAction(const std::string& name, void* ownerWindow)
{
    if (name != kExportPalette && name != kExportGradient) return;
    std::string path;
    // When the dialog gives no path, nothing is written.
    if (!FXBase::FileDialog::Get().ShowSave(ownerWindow, "Image Files (*.png)", "Export Image", ".png", path)) return;
    if (name == kExportGradient) ExportGradient(path);
    else ExportPalette(path);
}

std::vector<uint8_t> FwdColourRamp::PaletteImage(const float (*colours)[4], uint32_t count)
{
    const uint32_t width = 16 * count;
    std::vector<uint8_t> texels(size_t(width) * 16 * 4);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* texel = &texels[(size_t(y) * width + x) * 4];
            // Each 16 columns share a colour: x = 37 reads colour 37 / 16 = 2. Clamping comes
            // before the conversion, which cuts off the fraction, so 0.5 becomes 127 (from 127.5)
            // and 1.0 becomes 255.
            for (int c = 0; c < 3; ++c) texel[c] = uint8_t(uint32_t(std::clamp(colours[x / 16][c], 0.0f, 1.0f) * 255.0f));
            texel[3] = 255;
        }
    return texels;
}

bool FwdColourRamp::ExportGradient(const std::string& path)
{
    // Brings the ramp texture up to date first, so the file does not show colours from before the
    // last change.
    m_node.ColourRampTexture::Update();
    return SavePng(m_node.GetRampTexture(), path);
}

bool FwdColourRamp::ExportPalette(const std::string& path)
{
    // A count of at least 1 keeps the picture from having zero width, and the upper limit keeps
    // PaletteImage inside the colour array.
    const uint32_t count = std::clamp<uint32_t>(m_node.m_numColours, 1, Fwd::ColourRampTexture::kMaxColours);
    const std::vector<uint8_t> texels = PaletteImage(m_node.m_colours, count);
    Core::Ref<D3D11::Texture> texture(new D3D11::Texture());
    // The row pitch is 16 texels of 4 bytes per colour: 3 colours give a 48 x 16 picture with 192
    // bytes per row, matching the layout of PaletteImage.
    if (!texture->Create(16 * count, 16, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, texels.data(), 64 * count,
                         Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN))
        return false;
    return SavePng(texture.Get(), path);
}

} // namespace Tessarine::FwdFX
