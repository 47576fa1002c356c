#pragma once
// "Colour Ramp": the node type of the run-time colour ramp. It keeps sixteen
// colours (white at first), of which "Num Control Points" are shown as the
// properties "Colour 0" ... in the group "Colours": changing the count adds
// or removes those properties (a colour taken away and brought back keeps
// its last value). Its actions write the gradient (the 512 x 1 ramp
// texture) or the palette (16 x 16 squares, one per colour) as a PNG.

#include "fwd/shading/ColourRampNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"

#include <string>
#include <vector>

namespace Tessarine::FwdFX {

// Its colours are not rows: they come and go with "Num Control Points".
// A document-side class for answers of its own (DescribeProperty), values it keeps itself, an apply step of its own.
class FwdColourRamp : public NodeTypeOf<FwdColourRamp, FwdBaseModifier, Fwd::ColourRampNode> {
public:
    using N = Fwd::ColourRampNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "12CAAF8C-85F7-4ecc-904A-5DCF7821DBD7";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr uint32_t kApplyTypeId = N::kPrime;
    static constexpr PropertyChoice kModes[] = {
            {0, "Individual Colours"}, {1, "Gradient"}, {3, "Single Colour Selection"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Num Control Points", "2"}.Kind(FXBase::kRowInt),
            Row{"Attributes", "Selection Mode", "0"}.Copies(&N::m_selectionMode).NumberedChoices(kModes),
            Row::Of("Attributes", Fwd::kColourRampNodeParameters, &N::m_singleColourIndex),
    };

    // The first two colours after the rows (white).
    FwdColourRamp();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;

    Fwd::ColourRampNode& GetRamp() { return m_node; }

    // The palette picture: colour k fills the 16 x 16 square from x = 16k,
    // opaque, its channels clamped to [0, 1]; (16 x n) x 16 RGBA8 texels.
    static std::vector<uint8_t> PaletteImage(const float (*colours)[4], uint32_t count);
    // Writes the gradient or the palette as a PNG; false when it cannot.
    bool ExportGradient(const std::string& path);
    bool ExportPalette(const std::string& path);

private:
    // Shows "Colour 0" to "Colour n-1" and no others; n within 1 to 16.
    void ShowColours(int32_t count);

    float m_colours[Fwd::ColourRampTexture::kMaxColours][4];
};

} // namespace Tessarine::FwdFX
