/*
 * Holds the settings and the row table that image step affectors share, apart from the node that
 * shows them. AddProperties must run before Apply, because it sets the m_rows pointer that Apply
 * follows without a check.
 */
#include "fwdfx/fields/FwdFieldImageStepAffectorNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"

#include <iterator>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kImageStepAttributes = "Attributes";
constexpr int32_t kImageStepColour = 0x7733AA;
using ImageStepRow = FXBase::PropertyRow<Fwd::FieldImageStepAffectorNode, FwdFieldImageStepSettings>;

} // namespace

void FwdFieldImageStepSettings::AddProperties(FwdBaseNode& node)
{
    node.SetColour(kImageStepColour);
    using N = Fwd::FieldImageStepAffectorNode;
    static const ImageStepRow kRows[] = {
            ImageStepRow::Of(kImageStepAttributes, Fwd::kFieldImageStepAffectorParameters, &N::m_amount).Default("1"),
            ImageStepRow{kImageStepAttributes, "Iterations", "4"}.Copies(&N::m_iterations),
            ImageStepRow{kImageStepAttributes, "Shader", "0"}
                    .Keeps(&FwdFieldImageStepSettings::m_shader)
                    .Accepts(kShaderResourceTypes),
    };
    // The table is given this object as well as the node, since the Shader row keeps its value in
    // a member of the settings.
    m_rows = &FXBase::KeepRowTable<N, FwdFieldImageStepSettings>(node, kRows, std::size(kRows), nullptr, this, 0u);
}

void FwdFieldImageStepSettings::Apply(FwdBaseNode& node, Fwd::FieldImageStepAffectorNode& affector) const
{
    // The row values go in first; the shader, which is only kept, is then resolved separately.
    m_rows->ApplyTo(node, affector);
    affector.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
}

} // namespace Tessarine::FwdFX
