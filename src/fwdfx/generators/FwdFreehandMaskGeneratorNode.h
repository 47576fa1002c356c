#pragma once
// "Freehand Mask": the node type of the freehand mask generator. Its
// "Contour" text holds the contours, ";" between contours and "," between
// numbers, x1,y1,x2,y2,... in the target's clip space (written with six
// decimals). The text is read whenever it changes and when the document is
// applied; the run-time node tessellates it then, never per frame.

#include "fwd/generators/FreehandMaskGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

#include <string>
#include <vector>

namespace Tessarine::FwdFX {

// Its one text is parsed by the type itself whenever it changes, a step no
// row has, so the type registers it itself.
// A document-side class for answers of its own (DescribeProperty), values it keeps itself, an apply step of its own.
class FwdFreehandMaskGeneratorNode
    : public GeneratorTypeOf<FwdFreehandMaskGeneratorNode, Fwd::FreehandMaskGeneratorNode> {
public:
    static constexpr const char* kClassId = "55354921-39F6-427D-9571-5F09758CB80B";

    FwdFreehandMaskGeneratorNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    // The transform groups are hidden: the contours are drawn in the
    // target's own space.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    // Reads the contour text into the run-time node and rebuilds its fill.
    // Numbers that do not read (or are not finite) count as 0, single-point
    // contours are dropped; each is reported in one log record.
    void ParseContours();
    // The contours as the text stores them.
    static std::string FormatContours(const std::vector<std::vector<float>>& contours);

    const std::string& GetContourText() const { return m_contourText; }

private:
    std::string m_contourText;
    std::string m_parsedText;
    bool m_parsed = false;
    std::vector<Core::Vector2> m_scratch;
};

} // namespace Tessarine::FwdFX
