// The camera's vertical field of view follows the active render settings of
// its document, and a view read for a document gives its camera that
// document.

#include "../elements/ElementFiles.h"

#include "sdk/c4dfile/BaseDocument.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/RenderData.h"
#include "sdk/c4dfile/SceneElements.h"
#include "sdk/c4dfile/ViewPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace C4DElementTest;

namespace
{

// The value is worked out from the focal length 500, the film width 1006 and the document at the
// time of the call, so each call sees the latest changes to the render settings.
double CdVertical(BaseObject& camera)
{
    GeValue out;
    EXPECT_TRUE(camera.GetNodeData()->GetParameter(ParameterId(4600), out));
    return out.GetFloat();
}

// EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and do not compile
// here. A null still reaches the caller, which has to check it before use.
RenderData* CdActive(BaseDocument& document)
{
    RenderData* active = document.GetActiveRenderData();
    EXPECT_NE(active, nullptr);
    return active;
}

} // namespace

// The expected angle is 2 atan(width / (2 x focal x aspect)). With 36 on 36 and an aspect of 4/3
// that is 2 atan(0.5 / (4/3)) = 2 atan(0.375).
TEST(C4DCameraDocument, VerticalFieldOfViewFollowsTheRenderSettings)
{
    struct Case
    {
        const char* name;
        int32_t aspectMode; // 5033
        double filmAspect;  // 6006
        double vertical;
    };
    const Case cases[] = {
        {"the render settings' defaults", 1100, 4.0 / 3.0, 2.0 * std::atan(0.375)},
        {"mode 1150 ignores the film aspect", 1150, 4.0 / 3.0, 2.0 * std::atan(0.5)},
        {"a 2:1 film", 1100, 2.0, 2.0 * std::atan(0.25)},
        {"a film aspect of 0 counts as square", 1100, 0.0, 2.0 * std::atan(0.5)},
        {"a negative film aspect counts as square", 1100, -2.0, 2.0 * std::atan(0.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the camera, so it is destroyed after it and the camera's pointer to it
        // stays valid throughout.
        BaseDocument document;
        std::unique_ptr<BaseObject> camera(AllocObject(5103));
        ASSERT_NE(camera, nullptr);
        camera->SetDocument(&document);
        RenderData* active = CdActive(document);
        ASSERT_NE(active, nullptr);
        // The first case writes nothing, so it also checks that a new document starts out with
        // values that act like 1100 and 4/3.
        if (c.aspectMode != 1100 || c.filmAspect != 4.0 / 3.0) {
            active->GetDataContainer().SetInt32(5033, c.aspectMode);
            active->GetDataContainer().SetFloat(6006, c.filmAspect);
        }
        EXPECT_DOUBLE_EQ(CdVertical(*camera), c.vertical);

        // Setting the vertical angle back gives the same focal length.
        ASSERT_TRUE(camera->GetNodeData()->SetParameter(ParameterId(4600), GeValue(c.vertical)));
        // The set has to undo the same aspect the get applied. For the 2:1 film, 36 / (2 x 0.25 x
        // 2) = 36; leaving out the aspect would give 72.
        EXPECT_NEAR(camera->GetDataContainer().GetFloat(500), 36.0, 1e-9);
        EXPECT_TRUE(std::isfinite(camera->GetDataContainer().GetFloat(500)));
    }
    // The defaults' vertical angle, exactly as the render settings give it.
    BaseDocument document;
    std::unique_ptr<BaseObject> camera(AllocObject(5103));
    camera->SetDocument(&document);
    // A literal, so this check does not lean on the atan expression used in the table.
    EXPECT_DOUBLE_EQ(CdVertical(*camera), 0.7175413405411445);
    // The horizontal angle does not depend on the document.
    GeValue horizontal;
    ASSERT_TRUE(camera->GetNodeData()->GetParameter(ParameterId(1008), horizontal));
    EXPECT_DOUBLE_EQ(horizontal.GetFloat(), 2.0 * std::atan(0.5));
}

TEST(C4DCameraDocument, DocumentWithoutRenderSettingsGivesSquareFilm)
{
    BaseDocument document;
    // With the list emptied there is no aspect to read, and the result equals that of a camera
    // with no document at all.
    document.GetRenderDataList()->FreeAll();
    std::unique_ptr<BaseObject> camera(AllocObject(5103));
    camera->SetDocument(&document);
    EXPECT_DOUBLE_EQ(CdVertical(*camera), 2.0 * std::atan(0.5));
}

TEST(C4DCameraDocument, ViewsReadForADocumentGiveTheirCamerasTheDocument)
{
    ViewPanel panel;
    panel.GetViews().InsertLast(new BaseDraw);
    const Bytes bytes = WriteInChunk(panel);

    BaseDocument document;
    ViewPanel back;
    {
        // The document reaches the camera through the file it is read from. The file is gone
        // before the checks below, so the camera must hold the pointer itself.
        HyperFile file(&document);
        ASSERT_TRUE(OpenRead(file, bytes));
        ASSERT_TRUE(back.ReadObject(&file, true));
        EXPECT_EQ(file.GetError(), 0);
    }
    auto* view = dynamic_cast<BaseDraw*>(back.GetViews().GetFirst());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetCamera()->GetDocument(), &document);
    // The new document's 4/3 aspect gives 0.375; a camera that did not use its document would give
    // 0.5.
    EXPECT_DOUBLE_EQ(CdVertical(*view->GetCamera()), 2.0 * std::atan(0.375));

    // Read without a document, the camera has none.
    ViewPanel alone;
    // The same bytes as above, so the document cannot have come from the data.
    ASSERT_EQ(ReadFromChunk(alone, bytes), 0);
    auto* loneView = dynamic_cast<BaseDraw*>(alone.GetViews().GetFirst());
    ASSERT_NE(loneView, nullptr);
    EXPECT_EQ(loneView->GetCamera()->GetDocument(), nullptr);
}
