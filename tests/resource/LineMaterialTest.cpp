// The line settings of drawing nodes: their eleven envelopes in listing
// order with their defaults, and the words before them.

#include "resource/LineMaterial.h"

#include <gtest/gtest.h>

namespace {

using Tessarine::TessarineResource::LineMaterial;

TEST(LineMaterialTest, ListsItsElevenEnvelopesInOrderWithTheirDefaults)
{
    // No evaluation runs on this object, so the current values checked below are the ones its
    // constructor left.
    LineMaterial lines;
    Tessarine::Scenegraph::EnvelopeList envelopes;
    ASSERT_EQ(lines.GetEnvelopes(envelopes), 11);
    // Both the returned count and the list size must hold before the loop indexes up to 10.
    ASSERT_EQ(envelopes.GetCount(), 11u);
    const struct {
        const char* name;
        float value;
    } expected[] = {
        {"Lines Visible", 0.0f},
        {"Lines Alpha", 1.0f},
        {"Thick Line Width", 0.0f},
        {"Line Normal Difference Angle", 0.0f},
        {"Line Normal Fade Sharpness", 0.0f},
        {"Line Depth Bias", 0.0f},
        {"Unshared Lines Weight", 1.0f},
        {"Silhouette Lines Weight", 1.0f},
        {"Normal Difference Lines Weight", 1.0f},
        {"Other Lines Weight", 1.0f},
        {"Line Silhouette Fade Sharpness", 0.0f},
    };
    for (uint32_t i = 0; i < 11; ++i) {
        EXPECT_STREQ(envelopes[i]->GetName(), expected[i].name) << i;
        // Every value starts at its default, before any evaluation.
        EXPECT_FLOAT_EQ(envelopes[i]->GetDefaultValue(), expected[i].value) << expected[i].name;
        EXPECT_FLOAT_EQ(envelopes[i]->GetValue(), expected[i].value) << expected[i].name;
        // Lookup by name must return the very object that was listed, not an equal copy.
        EXPECT_EQ(lines.FindEnvelope(expected[i].name), envelopes[i]) << expected[i].name;
    }
    // "Lines" begins "Lines Visible" and "Lines Alpha" but is no whole name, so a prefix must not
    // match. A null name finds nothing either.
    EXPECT_EQ(lines.FindEnvelope("Lines"), nullptr);
    EXPECT_EQ(lines.FindEnvelope(nullptr), nullptr);

    for (float c : lines.m_colour) EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_EQ(lines.m_blendMode, 1);
    // The remaining flags start at zero while the colour starts at full value in every component.
    EXPECT_EQ(lines.m_expanded, 0);
    EXPECT_EQ(lines.m_useVertexColours, 0);
}

} // namespace
