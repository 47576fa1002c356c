// Element records against the independent Python writer and reader
// (tests/tools/c4d_elements.py): the library's lists read there, and a list
// written there (link before its goal, ids that are no counter) read here.

#include "ElementFiles.h"

#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/SceneElements.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

using namespace C4DElementTest;

namespace
{

const std::string kPeElementsTool = "python3 " + TessTest::SourceDir() + "/tests/tools/c4d_elements.py";

std::string PeGuidHex(const BaseList2D& element)
{
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (int i = 0; i < 16; ++i) {
        hex += digits[element.GetGuid()[i] >> 4];
        hex += digits[element.GetGuid()[i] & 15];
    }
    return hex;
}

} // namespace

TEST(C4DElementPeer, LibraryListsReadInPython)
{
    TessTest::TempFolder folder;
    RootObject list;
    BaseObject* mesh = AllocObject(5100);
    BaseObject* light = AllocObject(5102);
    BaseObject* plain = AllocObject(5141);
    list.InsertLast(mesh);
    list.InsertLast(light);
    list.InsertLast(plain);
    mesh->SetName(GeString("Mesh", EncodingCodePage));
    mesh->SetAllBits(6);
    mesh->ChangeNodeBit(33, 1);
    mesh->GetAuxLink().SetLink(plain);
    mesh->GetAuxLink().SetName(GeString("Plain", EncodingCodePage));
    light->GetAuxLink().SetLink(plain);
    plain->GetAuxLink().SetLink(mesh);
    light->AddUniqueID(42, "\x01\x02", 2);
    light->GetAuxData().SetInt32(1, 1);

    TessTest::WriteBytes(folder.Disk("list.c4d"), WriteInChunk(list));
    const std::string out = TessTest::ShellOutput(kPeElementsTool + " dump " + folder.Disk("list.c4d"));
    // Goals get ids in the order they are first written: mesh's goal record
    // comes before its link in its record (1), plain's goal when mesh's link
    // names it (2). After the element records each object writes its class
    // data (110064) and its object record (110052).
    const std::string expected =
        "member 1001091\n"
        "record bits=6 name=Mesh goal=1 link=2 linkname=Plain aux=0 guid=" + PeGuidHex(*mesh) + "\n"
        "nodebits 00000000 00000002 00000000 00000000 goal=0\n"
        "chunk 110064\nchunk 110052\n"
        "member 5154\n"
        "record bits=0 name= goal=None link=2 linkname=None aux=1 guid=" + PeGuidHex(*light) + "\n"
        "uniqueids 42:0102\n"
        "nodebits 00000000 00000000 00000000 00000000 goal=0\n"
        "chunk 110064\nchunk 110052\n"
        "member 5154\n"
        "record bits=0 name= goal=2 link=1 linkname=None aux=0 guid=" + PeGuidHex(*plain) + "\n"
        "nodebits 00000000 00000000 00000000 00000000 goal=0\n"
        "chunk 110064\nchunk 110052\n";
    EXPECT_EQ(out, expected);
}

// The generic reader and writer give back the bytes of a list with links,
// goals, unique ids and containers unchanged.
TEST(C4DElementPeer, LibraryListsRewriteIdentically)
{
    TessTest::TempFolder folder;
    RootObject list;
    BaseObject* first = AllocObject(5100);
    BaseObject* second = AllocObject(5103);
    list.InsertLast(first);
    list.InsertLast(second);
    first->GetAuxLink().SetLink(second);
    second->GetDataContainer().SetLink(7, first);
    second->AddUniqueID(3, "abc", 3);
    const Bytes written = WriteInChunk(list);
    TessTest::WriteBytes(folder.Disk("list.c4d"), written);
    ASSERT_EQ(TessTest::ShellStatus("python3 " + TessTest::SourceDir() + "/tests/tools/c4d_hyperfile.py rewrite "
                                    + folder.Disk("list.c4d") + " " + folder.Disk("again.c4d")),
              0);
    EXPECT_EQ(TessTest::ReadBytes(folder.Disk("again.c4d")), written);
}

TEST(C4DElementPeer, PythonListsReadInTheLibrary)
{
    TessTest::TempFolder folder;
    ASSERT_EQ(TessTest::ShellStatus(kPeElementsTool + " write " + folder.Disk("linked.c4d")), 0);
    const Bytes bytes = TessTest::ReadBytes(folder.Disk("linked.c4d"));
    ASSERT_FALSE(bytes.empty());
    RootObject list;
    HyperFile file;
    ASSERT_TRUE(OpenRead(file, bytes, 13000));
    ASSERT_TRUE(list.ReadObject(&file, true));
    EXPECT_EQ(file.GetError(), 0);
    ASSERT_EQ(list.GetCount(), 3);
    BaseList2D* a = list.GetFirst();
    BaseList2D* b = a->GetNext();
    BaseList2D* c = b->GetNext();
    EXPECT_EQ(a->GetAuxLinkTarget(), b) << "a link read before its goal";
    EXPECT_EQ(c->GetAuxLinkTarget(), b) << "a link read after its goal";
    EXPECT_EQ(b->GetAuxLinkTarget(), nullptr);
    ASSERT_NE(a->GetAuxLink().GetName(), nullptr);
    char name[8] = {};
    a->GetAuxLink().GetName()->GetCString(name, sizeof(name), EncodingCodePage);
    EXPECT_STREQ(name, "b");
    EXPECT_EQ(b->TestNodeBit(0), 1);
}
