/*
 * Converts freehand contours between text and the run-time mask. In the text, ';' separates
 * contours and ',' separates numbers, taken in pairs as x and y. An edit of the property parses at
 * once, while ApplyProperties parses only when the text differs from the one last read. Parsing
 * replaces all contours of the embedded node and then rebuilds its fill.
 */
#include "fwdfx/generators/FwdFreehandMaskGeneratorNode.h"

#include "core/system/LogMessage.h"
#include "fwdfx/generators/MaskNodeAnswers.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Tessarine::FwdFX {

namespace {

const char* const kSource = "Effects\\FwdFreehandMaskGeneratorNode";
const char* const kContour = "Contour";

// The pieces of the text between separators; runs of separators give no
// empty pieces.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // The end of the text acts as a last separator: start then becomes size + 1 and the loop
    // stops. "a;;b" gives "a" and "b".
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

} // namespace

FwdFreehandMaskGeneratorNode::FwdFreehandMaskGeneratorNode()
{
    AddStringProperty("Contours", kContour, "", &m_contourText);
}

std::string FwdFreehandMaskGeneratorNode::FormatContours(const std::vector<std::vector<float>>& contours)
{
    std::string text;
    char number[96];
    for (size_t c = 0; c < contours.size(); ++c) {
        if (c > 0) text += ';';
        const std::vector<float>& values = contours[c];
        // Values go out in pairs, so an odd last one is left out: {1, 2, 3} gives
        // "1.000000,2.000000". An empty contour leaves only its separator, which Split skips when
        // the text is read back.
        for (size_t k = 0; k + 1 < values.size(); k += 2) {
            std::snprintf(number, sizeof(number), k == 0 ? "%f,%f" : ",%f,%f", double(values[k]),
                          double(values[k + 1]));
            text += number;
        }
    }
    return text;
}

void FwdFreehandMaskGeneratorNode::ParseContours()
{
    m_node.ClearContours();
    uint32_t unread = 0, dropped = 0;
    for (const std::string& piece : Split(m_contourText, ';')) {
        m_scratch.clear();
        float pending = 0.0f;
        bool havePending = false;
        // Empty fields vanish in Split, so "1,,2" is the point (1, 2). A number left without a
        // partner is discarded: "1,2,3" also gives one point.
        for (const std::string& field : Split(piece, ',')) {
            char* end = nullptr;
            const double read = std::strtod(field.c_str(), &end);
            float value = float(read);
            // Text that is no number, and values a float cannot hold, count as 0.
            if (end == field.c_str() || !std::isfinite(value)) {
                ++unread;
                value = 0.0f;
            }
            if (!havePending) {
                pending = value;
                havePending = true;
            } else {
                m_scratch.emplace_back(pending, value);
                havePending = false;
            }
        }
        if (m_scratch.empty()) continue;
        if (m_scratch.size() < 2) ++dropped;
        m_node.AddContour(m_scratch.data(), uint32_t(m_scratch.size()));
    }
    // Runs once, after the last contour has been added, so that the fill covers the complete set.
    m_node.RebuildFill();
    m_parsedText = m_contourText;
    m_parsed = true;
    if (unread > 0)
        TESS_LOG(1, kSource, "")
            << "Warning: \"" << GetName() << "\": " << unread
            << " number(s) of the contour text could not be read and count as 0.";
    if (dropped > 0)
        TESS_LOG(1, kSource, "")
            << "Warning: \"" << GetName() << "\": " << dropped << " contour(s) of a single point are ignored.";
    if (m_node.GetContours().GetCount() > int32_t(Fwd::FreehandMaskGeneratorNode::kMaxContours))
        TESS_LOG(1, kSource, "")
            << "Warning: \"" << GetName() << "\": only the first " << Fwd::FreehandMaskGeneratorNode::kMaxContours
            << " of " << m_node.GetContours().GetCount() << " contours are filled.";
}

void FwdFreehandMaskGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseGeneratorNode::ApplyProperties(target);
    // A loaded document sets the text without a change notice.
    if (!m_parsed || m_parsedText != m_contourText) ParseContours();
}

int FwdFreehandMaskGeneratorNode::OnPropertyChanged(FXBase::Property* property)
{
    const int result = FwdBaseGeneratorNode::OnPropertyChanged(property);
    if (property && property->GetName() == kContour) {
        // Takes the text from the property itself, so the parse does not depend on m_contourText
        // having been updated already.
        m_contourText = property->GetValueText();
        ParseContours();
    }
    return result;
}

bool FwdFreehandMaskGeneratorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The base is asked only when the mask helper has not answered the request.
    return HideMaskTransformGroups(request) || FwdBaseGeneratorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
