#pragma once
// The "Text" node type: a string shown as solid 3D text by the run-time
// Fwd::TextNode. The document's 8-bit text (read as Windows-1252, as all
// engine text) is widened and handed with the "Font" resource's font and
// the spacing settings to the run-time node; the animatable values drive
// its envelopes. Embeds a "Lines" and a "Material" group, which fill the
// run-time node's line settings and own material; "Shader" names the uber
// shader that draws the text and "Generator Shader" an effect that takes
// the place of the built-in generator passes. Declared by its catalogue
// row and rows (GeometryTypeOf); the text's layout, the embedded groups
// and the shaders' hand-over are its own.

#include "fwd/geometry/TextNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/geometry/GeometryTypeOf.h"
#include "fxbase/effect/LineMaterialPropertyGroup.h"
#include "fxbase/effect/MaterialPropertyGroup.h"
#include "fxbase/effect/PropertyRows.h"

#include <string>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// What the apply step and the text's layout read beyond the rows.
struct TextValues {
    FXBase::Resource* m_fontResource = nullptr;
    FXBase::Resource* m_shaderResource = nullptr;
    float m_kerning = 1.0f;
    float m_letterSpacingScale = 1.0f;
    float m_letterGap = 0.0f;
    float m_wordSpacing = 1.0f;
    float m_lineSpacing = 1.0f;
    int32_t m_pointSize = 32;
    int32_t m_fitToBox = 0;
    FXBase::Resource* m_generatorShaderResource = nullptr;
};

// A document-side class for answers of its own, values it keeps itself, an
// apply step of its own, property changes it handles.
class FwdTextNode : public GeometryTypeOf<FwdTextNode, Fwd::TextNode, TextValues> {
public:
    using N = Fwd::TextNode;
    using V = TextValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "945BE7AE-E334-4530-9C91-C0E299DF54DB";
    static constexpr int32_t kColour = 0xCCAA99;
    static const Row kRows[];
    // The row of "Text String" in kRows.
    static constexpr size_t kTextStringRow = 3;

    FwdTextNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    // ": " and the text, or " <empty>".
    std::string GetDescription() const;

    // The text and the font settings into the run-time node.
    void UpdateTextAndFont();
    const std::string& GetTextString() const;
    Fwd::TextNode& GetTextNode() { return m_node; }

private:
    FXBase::LineMaterialPropertyGroup m_lines;
    FXBase::MaterialPropertyGroup m_material;
    std::u16string m_wideText;
};

} // namespace Tessarine::FwdFX
