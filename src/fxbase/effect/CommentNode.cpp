/*
 * Keeps the comment's text and resizes the node's graph rectangle whenever a property changes.
 */
#include "fxbase/effect/CommentNode.h"

#include "fxbase/effect/TextFields.h"

#include <algorithm>

namespace Tessarine::FXBase {

CommentNode::CommentNode()
{
    SetNodeShape(kNodeShape);
    AddStringProperty("Attributes", "Comment", "", &m_comment);
}

// "ab", a line feed and "cde" make two lines with a longest count of 3: 10 + 8 x 3 = 34 is raised
// to 60, and the height is 42.
void CommentNode::MeasureText(const std::string& text, int32_t& width, int32_t& height)
{
    size_t lines = 1;
    size_t longest = 0;
    size_t current = 0;
    for (char c : text) {
        ++current;
        if (c == '\n') {
            longest = std::max(longest, current);
            current = 0;
            ++lines;
        }
    }
    // The caps keep both products within 32 bits: 21 x 100000000 is 2100000000, just below the
    // limit.
    longest = std::min<size_t>(std::max(longest, current), 100000000);
    lines = std::min<size_t>(lines, 100000000);
    width = std::max<int32_t>(60, int32_t(10 + 8 * longest));
    height = std::max<int32_t>(22, int32_t(21 * lines));
}

int CommentNode::OnPropertyChanged(Property* property)
{
    // The text as it now stands, whichever property changed.
    Property* comment = FindProperty("Attributes", "Comment");
    const std::string text = comment ? TextFields::PropertyText(comment) : m_comment;
    // The member follows only a change of the comment itself; the box is measured again either
    // way.
    if (property == comment) m_comment = text;
    int32_t width = 0;
    int32_t height = 0;
    MeasureText(text, width, height);
    GraphRect rect = GetOwnGraphRect();
    rect.m_right = rect.m_left + width;
    rect.m_bottom = rect.m_top + height;
    SetGraphRect(rect);
    return 1;
}

} // namespace Tessarine::FXBase
