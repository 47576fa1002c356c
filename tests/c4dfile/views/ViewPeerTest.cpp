// View panels against the independent Python writer and reader
// (tests/tools/c4d_views.py): the library's panel read there field by field,
// and a panel of older record levels written there read here.

#include "../elements/ElementFiles.h"

#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/SceneElements.h"
#include "sdk/c4dfile/ViewPanel.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace C4DElementTest;

namespace
{

// Run through the shell, so the tests need python3 on the path. "dump" prints a panel file as text
// and "write" creates one with older record levels.
const std::string kVpViewsTool = "python3 " + TessTest::SourceDir() + "/tests/tools/c4d_views.py";

// Two digits for each of the 16 bytes, high half first, so a byte of 0x3f gives "3f". The expected
// dump takes the guid from the element and so needs no fixed one.
std::string VpGuidHex(const BaseList2D& element)
{
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (int i = 0; i < 16; ++i) {
        hex += digits[element.GetGuid()[i] >> 4];
        hex += digits[element.GetGuid()[i] & 15];
    }
    return hex;
}

std::string VpText(const GeString& text)
{
    char buffer[128] = {};
    text.GetCString(buffer, sizeof(buffer), EncodingCodePage);
    return buffer;
}

// Counts from 0. An index past the end gives null, as does an element that is not a BaseDraw, so
// callers check the result before using it.
BaseDraw* VpView(ViewPanel& panel, int n)
{
    BaseList2D* element = panel.GetViews().GetFirst();
    while (element != nullptr && n-- > 0) element = element->GetNext();
    return dynamic_cast<BaseDraw*>(element);
}

} // namespace

// Agreement between the library's own writer and reader would hide a mistake made in both; a
// separate reader does not share it. The panel has one changed view and one untouched, so the dump
// shows set values and defaults side by side.
TEST(C4DViewPeer, LibraryPanelReadInPython)
{
    TessTest::TempFolder folder;
    ViewPanel panel;
    panel.SetName(GeString("Panel", EncodingCodePage));
    panel.GetSettings().SetInt32(4, 2);
    auto* front = new BaseDraw;
    auto* side = new BaseDraw;
    panel.GetViews().InsertLast(front);
    panel.GetViews().InsertLast(side);
    front->SetName(GeString("Front", EncodingCodePage));
    side->SetName(GeString("Side", EncodingCodePage));
    // The link points forward, to a view that is written later. In the dump it shows as
    // cameralink=1 at Front and goal=1 at Side.
    front->GetCameraLink().SetLink(side);
    front->GetCamera()->GetDataContainer().SetFloat(500, 50.0);
    front->GetCamera()->SetAbsPos(GeVector(1.0, 2.0, 3.0));
    front->GetDisplayPrefs().drawMode = 1100;
    front->GetDisplayPrefs().p1105 = 5.5;
    front->GetDisplayPrefs().p1081 = 1;
    front->GetDisplayPrefs().p1011.SetName(GeString("back.jpg", EncodingCodePage));

    TessTest::WriteBytes(folder.Disk("panel.c4d"), WriteInChunk(panel));
    const std::string out = TessTest::ShellOutput(kVpViewsTool + " dump " + folder.Disk("panel.c4d"));
    // The text is compared as a whole, so a changed default, field order or chunk order fails
    // here. The reals are printed with enough digits to tell doubles apart. The 48 camera entries
    // are the camera's defaults, since setting 500 replaces a value and adds none; 1123 is 1 here,
    // although a camera made on its own starts with 0.
    const std::string expected =
        "member 110306\n"
        "record bits=0 name=Panel goal=None link=0 linkname=None aux=0 guid=" + VpGuidHex(panel) + "\n"
        "nodebits 00000000 00000000 00000000 00000000 goal=0\n"
        "chunks 110050 110069 110124 110306\n"
        "member 110305\n"
        "record bits=0 name=Front goal=None link=0 linkname=None aux=0 guid=" + VpGuidHex(*front) + "\n"
        "nodebits 00000000 00000000 00000000 00000000 goal=0\n"
        "display level=9 flags=011111110 modes=1100,0 reals=0,0,800,600 file=back.jpg "
        "light=-0.25881900000000002,0,-0.96592579999999995 fixed=1 p1033=3 p1035=0 p1069=0 p1100=5 p1101=2 "
        "p1105=5.5 p1081=1\n"
        "camera entries=48 500=50 1006=36 1009=0 1123=1 4204=800\n"
        "place pos=1,2,3 scale=1,1,1 rot=0.78539816339744828,-0.3490658503988659,0\n"
        "cameralink=1\n"
        "member 110305\n"
        "record bits=0 name=Side goal=1 link=0 linkname=None aux=0 guid=" + VpGuidHex(*side) + "\n"
        "nodebits 00000000 00000000 00000000 00000000 goal=0\n"
        "display level=9 flags=011111110 modes=0,0 reals=0,0,800,600 file= "
        "light=-0.25881900000000002,0,-0.96592579999999995 fixed=1 p1033=3 p1035=0 p1069=0 p1100=5 p1101=2 "
        "p1105=3 p1081=0\n"
        "camera entries=48 500=36 1006=36 1009=0 1123=1 4204=800\n"
        "place pos=600.00009999999997,300,-600 scale=1,1,1 rot=0.78539816339744828,-0.3490658503988659,0\n"
        "cameralink=0\n"
        "settings 4=2\n";
    EXPECT_EQ(out, expected);
}

TEST(C4DViewPeer, OlderRecordLevelsFromPython)
{
    TessTest::TempFolder folder;
    // Checked first, so that a script that fails to run is not mistaken for a reading error.
    ASSERT_EQ(TessTest::ShellStatus(kVpViewsTool + " write " + folder.Disk("old.c4d")), 0);
    ViewPanel panel;
    ASSERT_EQ(ReadFromChunk(panel, TessTest::ReadBytes(folder.Disk("old.c4d"))), 0);
    EXPECT_EQ(VpText(panel.GetName()), "panel");
    EXPECT_EQ(panel.GetSettings().GetInt32(5), 6);
    ASSERT_EQ(panel.GetViews().GetCount(), 2);
    BaseDraw* old = VpView(panel, 0);
    BaseDraw* later = VpView(panel, 1);
    ASSERT_NE(old, nullptr);
    ASSERT_NE(later, nullptr);

    // Level-4 display settings: the later fields keep their defaults.
    const BaseDrawPref& p = old->GetDisplayPrefs();
    EXPECT_EQ(p.p1000, 1);
    EXPECT_EQ(p.p1001, 0);
    EXPECT_EQ(p.drawMode, 17);
    EXPECT_EQ(p.secondDrawMode, 19);
    EXPECT_EQ(p.p1015, 480.0);
    EXPECT_EQ(VpText(p.p1011.GetName()), "overlay.png");
    EXPECT_TRUE(IsEqual(p.p1016, GeVector(0.0, 1.0, 0.0)));
    // Holds the 0 from the record, as this field arrives with level 4; the default is 1. The
    // fields below come with level 5 or later.
    EXPECT_EQ(p.fixedFlag, 0);
    EXPECT_EQ(p.p1033, 3);
    EXPECT_EQ(p.p1100, 5);
    EXPECT_EQ(p.p1101, 2);
    EXPECT_EQ(p.p1105, 3.0);
    EXPECT_EQ(p.p1081, 0);
    // A level-0 view record: camera values, no link.
    EXPECT_TRUE(old->GetCameraLink().IsEmpty());
    EXPECT_EQ(old->GetCamera()->GetDataContainer().GetFloat(500), 80.0);
    // The camera of a new view has 1 here, as the other test's dump shows, so the 0 proves that
    // reading replaced it.
    EXPECT_EQ(old->GetCamera()->GetDataContainer().GetInt32(1123), 0);
    EXPECT_EQ(old->GetCamera()->GetDataContainer().GetFloat(1006), 36.0);
    EXPECT_TRUE(IsEqual(old->GetCamera()->GetAbsPos(), GeVector(10.0, 20.0, 30.0)));
    // Unequal components, here and in the position and rotation, make swapped axes or mixed-up
    // vectors visible.
    EXPECT_TRUE(IsEqual(old->GetCamera()->GetAbsScale(), GeVector(1.0, 1.0, 2.0)));
    EXPECT_TRUE(IsEqual(old->GetCamera()->GetAbsRot(), GeVector(0.25, 0.0, -0.5)));

    const BaseDrawPref& q = later->GetDisplayPrefs();
    EXPECT_EQ(q.p1033, 9);
    EXPECT_EQ(q.p1035, 3);
    EXPECT_EQ(q.p1069, 1);
    EXPECT_EQ(q.p1100, 11);
    EXPECT_EQ(q.p1101, 12);
    EXPECT_EQ(q.p1105, 7.25);
    // This field comes with level 9, so the second view's record covers the later fields that the
    // first one lacks.
    EXPECT_EQ(q.p1081, 1);
    // The link came before its goal, with an id that is no counter.
    EXPECT_EQ(later->GetCameraLink().GetLink(), old);
    EXPECT_EQ(later->GetCamera()->GetDataContainer().GetFloat(1006), 24.0);

    // Written again at the newest levels, the panel reads in Python.
    TessTest::WriteBytes(folder.Disk("again.c4d"), WriteInChunk(panel));
    const std::string out = TessTest::ShellOutput(kVpViewsTool + " dump " + folder.Disk("again.c4d"));
    // The first view, read at level 4, is now written at level 9. The values it was read with,
    // such as fixed=0, are kept, and the fields it lacked appear with their defaults.
    EXPECT_NE(out.find("display level=9 flags=100010101 modes=17,19 reals=1.5,2.5,640,480 file=overlay.png "
                       "light=0,1,0 fixed=0 p1033=3 p1035=0 p1069=0 p1100=5 p1101=2 p1105=3 p1081=0\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("camera entries=48 500=80 1006=36 1009=0 1123=0 4204=800\n"), std::string::npos) << out;
    // Searching the whole dump is enough, because the first view's link is empty and only the
    // second can print a 1.
    EXPECT_NE(out.find("cameralink=1\n"), std::string::npos) << out;
}
