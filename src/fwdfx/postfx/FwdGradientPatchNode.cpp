#include "fwdfx/postfx/FwdGradientPatchNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;
using Patch = Fwd::GradientBezierNode;

const char* const kAttributes = "Attributes";
const char* const kColours = "Colours";
const char* const kCountX = "Num Control Points X";
const char* const kCountY = "Num Control Points Y";

std::string PatchColourName(int32_t column, int32_t row)
{
    char name[32];
    std::snprintf(name, sizeof(name), "Colour %d : %d", int(column), int(row));
    return name;
}

int32_t PatchCountOf(const FXBase::Property* property, int32_t fallback)
{
    const auto* number = dynamic_cast<const FXBase::PropertyNumber*>(property);
    const int32_t value = number ? int32_t(number->GetChannelValue(0)) : fallback;
    return std::clamp(value, Patch::kMinGrid, Patch::kMaxGrid);
}

const std::vector<PropertyAnswer>& PatchAnswers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Apply Mode", R::WIDGET_DROPDOWN, {{0, "Background"}, {1, "3D Quad"}}, {}},
    };
    return table;
}

} // namespace

FwdGradientBezierNode::FwdGradientBezierNode() : FwdBaseNode("Gradient Patch")
{
    for (auto& colour : m_colours) std::fill(colour, colour + 4, 1.0f);
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shaderResource);
    AddIntProperty(kAttributes, "Apply Mode", "0", &m_applyMode);
    AddIntProperty(kAttributes, kCountX, "4", &m_columns);
    AddIntProperty(kAttributes, kCountY, "4", &m_rows);
    AddFloatProperty(kAttributes, "Alpha", "1", &m_alpha);
    // The colours of the default grid exist from the start, so a stored
    // grid of the default size finds its properties when it is read.
    ShowColours(GetColumns(), GetRows());
    SetNodeShape(kGraphCategory);
    SetName("Gradient Patch");
}

FwdGradientBezierNode::~FwdGradientBezierNode() { BindSceneNode(nullptr); }

int32_t FwdGradientBezierNode::GetColumns() const { return std::clamp(m_columns, Patch::kMinGrid, Patch::kMaxGrid); }

int32_t FwdGradientBezierNode::GetRows() const { return std::clamp(m_rows, Patch::kMinGrid, Patch::kMaxGrid); }

void FwdGradientBezierNode::ShowColours(int32_t columns, int32_t rows)
{
    FXBase::PropertyGroup* group = FindGroup(kColours);
    for (int32_t r = 0; r < kGrid; ++r)
        for (int32_t c = 0; c < kGrid; ++c) {
            const std::string name = PatchColourName(c, r);
            FXBase::Property* property = group ? group->FindProperty(name) : nullptr;
            if (c < columns && r < rows) {
                if (property) continue;
                float* colour = m_colours[c + r * kGrid];
                AddFloatProperty(kColours, name.c_str(), "1,1,1,1", colour);
                group = FindGroup(kColours);
            } else if (property) {
                group->RemoveAndReleaseProperty(property);
            }
        }
}

int FwdGradientBezierNode::OnPropertyChanged(FXBase::Property* property)
{
    if (property && (property->GetName() == kCountX || property->GetName() == kCountY)) {
        // The property's own value: the field follows it at the next evaluation.
        const bool isX = property->GetName() == kCountX;
        const int32_t columns = isX ? PatchCountOf(property, m_columns) : GetColumns();
        const int32_t rows = isX ? GetRows() : PatchCountOf(property, m_rows);
        m_node.SetGridSize(columns, rows);
        ShowColours(columns, rows);
    }
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdGradientBezierNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Patch& node = FXBase::ApplyTargetOf<Patch>(target, m_node);
    BindEnvelope(kAttributes, "Alpha", 0, &node.m_alpha);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    node.m_applyMode = m_applyMode;
    // Point (c, r) of the run-time grid is entry c + r x its columns.
    const int32_t columns = node.GetColumns();
    for (int32_t r = 0; r < node.GetRows(); ++r)
        for (int32_t c = 0; c < columns; ++c) node.SetPointColour(c + r * columns, m_colours[c + r * kGrid]);
}

bool FwdGradientBezierNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == R::REQUEST_WIDGET_KIND && request.m_property) {
        const FXBase::PropertyGroup* group = FindGroup(kColours);
        if (group && group->FindProperty(request.m_property->GetName()) == request.m_property) {
            request.m_widgetKind = R::WIDGET_COLOUR;
            return true;
        }
    }
    return AnswerFromTable(request, PatchAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
