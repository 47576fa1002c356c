// Gradients and link trees against the independent Python writer and
// reader of tests/tools/c4d_ies.py, both ways.

#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GradientData.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/StructuredData.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include "values/ValueTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Tessarine::c4dfile;
using namespace Tessarine::c4dfile::valuetest;

namespace
{

// Put in front of each script, it makes the tools folder importable and names the two modules hf
// and ci, which the scripts below rely on.
const std::string kCdPeerPrelude = "import sys\nsys.path.insert(0, '" + TessTest::SourceDir()
                                   + "/tests/tools')\nimport c4d_hyperfile as hf, c4d_ies as ci\n";

// The process id keeps test processes that run at the same time apart. Both tests of one process
// share the path, so each removes the file when it is done with it.
std::string CdPeerPath() { return "/tmp/tess_c4d_custom_peer_" + std::to_string(::getpid()) + ".bin"; }

} // namespace

// The library's gradient and tree, read by Python: knots with their
// indices and the nodes in their nesting.
TEST(C4DCustomDataPeerTest, LibraryValuesReadByPython)
{
    GradientData* g = NewGradientData();
    // The values after the colour are brightness, position and bias. No index is given, so the
    // gradient numbers the knots itself; the script expects 1 and 2.
    g->InsertKnot({GeVector(1, 0, 0), 0.5, 0.0, 0.5});
    g->InsertKnot({GeVector(0, 0, 1), 1.0, 1.0, 0.25});
    LinkTreeData* tree = LinkTreeData::Alloc();
    // AppendChild returns the new node, so calling it on the tree adds a top-level node and
    // calling it on a node adds one level of nesting.
    LinkTreeNode* a = tree->AppendChild();
    a->id = 10;
    a->name = Text(u"a");
    a->AppendChild()->id = 11;
    tree->AppendChild()->id = 20;
    GeContainer c;
    c.SetValue(1, GeValue(kGradientDataId, g));
    c.SetValue(2, GeValue(kLinkTreeDataId, tree));
    // Both originals are freed before the container is written, so the container must not depend
    // on these pointers any longer.
    FreeGradientData(g);
    LinkTreeData::Free(tree);

    const std::string path = CdPeerPath();
    ASSERT_TRUE(TessTest::WriteBytes(path, WriteToMemory([&](HyperFile& f) { f.WriteContainer(c); })));
    // The script prints index, brightness and bias for each knot, then the alpha gradient. A
    // node's children follow its id in parentheses, and a leaf has none, which turns the nesting
    // into a string that can be compared.
    const std::string out = RunPython(kCdPeerPrelude + "r, items = hf.read(open('" + path +
                                      "', 'rb').read())\n"
                                      "entries = dict(items[0][2])\n"
                                      "g = ci.parse_gradient(entries[1])\n"
                                      "knots = dict(g['data'])[1001][2]\n"
                                      "print(' '.join('%d:%g:%g' % (dict(k[1][2])[1004][1], dict(k[1][2])[1001][1], "
                                      "dict(k[1][2])[1003][1]) for k in knots), g['alpha'])\n"
                                      "s, nodes = ci.parse_link_tree(entries[2])\n"
                                      "def show(ns): return '(' + ' '.join('%d%s' % (n['id'], show(n['children']) "
                                      "if n['children'] else '') for n in ns) + ')'\n"
                                      "print(show(nodes), nodes[0]['name'])\n");
    std::remove(path.c_str());
    // The None shows that a gradient without alpha is written without one.
    EXPECT_EQ(out, "1:0.5:0.5 2:1:0.25 None\n(10(11) 20) a\n");
}

// Python's gradient (with an alpha gradient and knots lacking indices) and
// tree, read by the library.
TEST(C4DCustomDataPeerTest, PythonValuesReadByTheLibrary)
{
    const std::string path = CdPeerPath();
    // The last number of a knot is its index, and 0 leaves it out. The u32 value is above
    // 2147483647, so it comes back correctly only if it is treated as unsigned on the whole way.
    RunPython(kCdPeerPrelude + "grad = ci.gradient_value([((1, 0.5, 0), 1.0, 0.0, 0.5, 4), ((0, 0, 1), 0.7, 1.0, 0.5, 0)],\n"
                               "                         alpha=[((0.5, 0.2, 0.1), 0.8, 0.0, 0.5, 1)])\n"
                               "tree = ci.link_tree_value([{'id': 1, 'name': 'x', 'value': ('v_int32', 5),\n"
                               "    'children': [{'id': 2, 'u32': 4000000000, 'children': [{'id': 3}]}]}, {'id': 4}],\n"
                               "    settings=[(9, ('v_int32', 99))])\n"
                               "open('" + path + "', 'wb').write(hf.write([('container', 0, [(1, grad), (2, tree)])]))\n");
    // The bytes are in memory before the file is removed, so nothing below needs the path.
    const std::vector<uint8_t> bytes = TessTest::ReadBytes(path);
    std::remove(path.c_str());
    HyperFile file;
    ASSERT_TRUE(OpenForReading(file, bytes));
    GeContainer c;
    ASSERT_TRUE(file.ReadContainer(c, true));
    // The cast relies on the type id passed along with the key, so the two have to name the same
    // type.
    const auto* g = static_cast<const GradientData*>(c.GetCustomData(1, kGradientDataId));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->KnotCount(), 2);
    // The knot came without an index and gets the one after the highest in use: 4 is taken, so it
    // becomes 5.
    EXPECT_EQ(g->GetKnot(1)->GetInt32(kKnotIndex), 5);
    EXPECT_EQ(g->GetKnot(1)->GetFloat(kKnotBrightness), 0.7);
    ASSERT_NE(g->alpha, nullptr);
    EXPECT_EQ(g->alpha->alphaOnly, 1);
    EXPECT_EQ(g->alpha->GetKnot(0)->GetFloat(kKnotBrightness), 0.8);

    const auto* tree = static_cast<const LinkTreeData*>(c.GetCustomData(2, kLinkTreeDataId));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->settings.GetInt32(9), 99);
    // The pointer checks use ASSERT because the lines after them follow the pointers; the test
    // must stop at a missing node.
    ASSERT_NE(tree->firstChild, nullptr);
    EXPECT_EQ(tree->firstChild->value.GetInt32(), 5);
    EXPECT_EQ(Chars(tree->firstChild->name), u"x");
    ASSERT_NE(tree->firstChild->firstChild, nullptr);
    EXPECT_EQ(tree->firstChild->firstChild->valueU32, 4000000000u);
    ASSERT_NE(tree->firstChild->firstChild->firstChild, nullptr);
    EXPECT_EQ(tree->firstChild->firstChild->firstChild->id, 3);
    ASSERT_NE(tree->firstChild->next, nullptr);
    EXPECT_EQ(tree->firstChild->next->id, 4);
    // Nodes 1 and 4 are the whole top level; the settings entry must not show up as a further
    // node.
    EXPECT_EQ(tree->firstChild->next->next, nullptr);

    // Written again by the library, the knot read without an index keeps
    // the one it was given: the next round gives the same bytes.
    const std::vector<uint8_t> rewritten = WriteToMemory([&](HyperFile& f) { f.WriteContainer(c); });
    HyperFile again;
    ASSERT_TRUE(OpenForReading(again, rewritten));
    GeContainer c2;
    ASSERT_TRUE(again.ReadContainer(c2, true));
    EXPECT_TRUE(c2.IsEqual(c));
    // In this round the index 5 is read from the file and not assigned. Equal bytes show that both
    // ways lead to the same stored gradient, and that writing the same values twice gives the same
    // file.
    EXPECT_EQ(WriteToMemory([&](HyperFile& f) { f.WriteContainer(c2); }), rewritten);
}
