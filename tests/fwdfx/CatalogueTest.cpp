// The engine plug-in's tables and the descriptor walk a factory makes over
// them.
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/RegisterPlugin.h"
#include "core/renderer/BaseRenderDevice.h"
#include "core/system/Ref.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/Node.h"
#include "fxbase/effect/BaseNodeTypes.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fwd/cloners/ClonerBaseNode.h"
#include "fwd/meshingbase/MeshingBaseNode.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Takes its text by value, so the caller's string is left as it was and the copy is folded in
// place. The GUID tests use the result as a key that ignores letter case: "41fc" and "41FC" both
// become "41FC". Dashes and digits pass through unchanged, so two GUIDs that differ in their
// dashes still count as different.
std::string Upper(std::string text)
{
    // The lambda takes unsigned char because std::toupper is undefined for negative values other
    // than EOF, which a plain char above 0x7F can become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// Asks a descriptor callback one question and reads the integer it answers as a pointer to text.
// Use it for requests 0 to 3 only: request 4 answers a colour number, and reading 0xCCAA99 as an
// address would crash the comparison.
const char* TextAnswer(intptr_t (*callback)(int32_t, int32_t), int32_t request, int32_t index)
{
    // An answer of 0 becomes a null pointer on the usual platforms. EXPECT_STREQ accepts null and
    // reports a mismatch against real text, so a missing row shows up as a failed check and not as
    // a crash.
    return reinterpret_cast<const char*>(callback(request, index));
}

// Groups in the order of their first row, with their row counts.
const std::pair<const char*, int> kGroups[] = {
    {"Geometry", 26}, {"Test", 68}, {"WIP", 29}, {"Nodes", 20}, {"Cloning", 10}, {"Cloning::Effectors", 10},
    {"Materials", 3}, {"Deformers", 22}, {"Interactive", 4}, {"Lighting", 17}, {"Camera", 13}, {"Modifiers", 14},
    {"Procedural::Generators", 8}, {"Procedural::Cloning", 3}, {"Procedural::Displacement", 4},
    {"Procedural::Texturing", 1}, {"Procedural", 1}, {"Procedural::Render Nodes", 5}, {"Particles", 3},
    {"Particles::Emitters", 11}, {"Particles::Rendering", 11}, {"Particles::Affectors", 22},
    {"Particles::Shading", 12}, {"Fields", 1}, {"Fields::Emitters", 6}, {"Fields::Rendering", 4},
    {"Fields::Affectors", 12}, {"Fields::Deformers", 1}, {"Generators", 11}, {"Raytracer", 2},
    {"Shading Nodes", 6}, {"Post-FX::Colour Processing", 10}, {"Post-FX::Generators", 6}, {"Post-FX::Blur", 12},
    {"Post-FX::Antialiasing", 2}, {"Post-FX::Distortion", 5}, {"Post-FX::Stylisation", 15},
    {"Post-FX::Warping", 15}, {"Post-FX::Image Processing", 22}, {"Post-FX::Image Compression", 3},
    {"Video Processing::Segmentation", 5}, {"Deprecated", 18}, {"Video Processing::Input Output", 11},
    {"Video Processing::Motion Processing", 4}, {"Video Processing::Image Processing", 16},
    {"Video Processing::Feature Tracking", 4}, {"Video Processing::Depth Processing", 5},
    {"Video Processing", 1}, {"Scripting", 1},
};

// Makes one pass over the node type rows that checks each row's form and gathers sets and counts,
// then compares the totals with pinned numbers. Adding, removing or regrouping a row therefore
// means updating 515, the lower-case count, kGroups and perhaps the count of repeated names
// together.
TEST(Catalogue, NodeTypeRowsAreDistinctAndGroupedAsListed)
{
    // Two sets are kept: one of the GUIDs as written and one of their upper-case forms. If two
    // rows differed only in letter case, guids would still reach 515 but folded would stop at 514.
    std::set<std::string> guids, folded;
    // A vector of pairs and not a map, because the order in which groups first appear is part of
    // what is checked, and a map would sort them by name.
    std::vector<std::pair<std::string, int>> groups;
    int lowerCase = 0;
    for (const NodeTypeRow& row : kNodeTypeRows) {
        const std::string guid = row.m_classId;
        // 36 is 32 hexadecimal digits plus four dashes. This has to be an ASSERT and to come
        // first: the next line indexes up to position 23, which a shorter string may not have.
        ASSERT_EQ(guid.size(), 36u) << guid;
        // The positions follow from the 8-4-4-4-12 layout: the first dash is at 8, and each later
        // one lies four digits and one dash further on, at 13, 18 and 23.
        for (size_t dash : {8u, 13u, 18u, 23u}) EXPECT_EQ(guid[dash], '-') << guid;
        guids.insert(guid);
        folded.insert(Upper(guid));
        // The comparison yields 0 or 1, so a row adds one when its GUID holds at least one
        // lower-case letter, however many it holds.
        lowerCase += guid != Upper(guid);
        EXPECT_NE(row.m_colour, 0) << guid;
        // A colour has to fit in 24 bits, two hexadecimal digits for each of three channels.
        // Together with the line above this also rules out zero, so pure black cannot be used as a
        // row colour.
        EXPECT_LE(row.m_colour, 0xFFFFFF) << guid;
        EXPECT_STRNE(row.m_name, "") << guid;
        EXPECT_STRNE(row.m_description, "") << guid;
        // rfind with a start position of 0 can match only at the very front, so this is a prefix
        // test that gives npos otherwise. The name is folded first because the spelling varies:
        // FWDReflectionRaytracerNode is as valid as FwdTextNode.
        EXPECT_EQ(Upper(row.m_className).rfind("FWD", 0), 0u) << row.m_className;
        // A linear search by group name, so the rows of a group need not be adjacent. Row 0 opens
        // "Geometry" and row 514, the last one, is in "Geometry" too: it raises that first entry's
        // count and does not open a second entry at the end.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == row.m_group; });
        // The first row of a group creates its entry with a count of 1, not 0, because that row
        // itself has to be counted. Later rows take the other branch.
        if (it == groups.end()) groups.emplace_back(row.m_group, 1);
        else ++it->second;
    }
    // The sets drop duplicates, so their sizes count distinct GUIDs and not rows. The row total
    // comes from the group counts instead: the numbers in kGroups add up to 515, and with 515
    // distinct GUIDs that leaves no room for a repeated one.
    EXPECT_EQ(guids.size(), 515u);
    EXPECT_EQ(folded.size(), 515u);
    // Pins how many GUIDs keep their mixed or lower-case spelling. Normalising the table to upper
    // case would leave both set sizes unchanged and would be noticed only here.
    EXPECT_EQ(lowerCase, 83);
    // Stops the test on a mismatch, because the loop below uses one index for both lists and would
    // run past the end of kGroups if the table had gained a group.
    ASSERT_EQ(groups.size(), std::size(kGroups));
    for (size_t g = 0; g < groups.size(); ++g) {
        // The left side is a std::string, so this compares characters and not addresses. A new
        // group inserted in the middle shifts all later entries, so one misplaced row can produce
        // a long run of failures; the first of them is the one to look at.
        EXPECT_EQ(groups[g].first, kGroups[g].first);
        EXPECT_EQ(groups[g].second, kGroups[g].second) << groups[g].first;
    }

    // Names repeat across types: 38 names twice and "Mirror" three times.
    std::multiset<std::string> names;
    // A multiset keeps one element per row, so count(name) later tells how many rows share that
    // name.
    for (const NodeTypeRow& row : kNodeTypeRows) names.insert(row.m_name);
    int twice = 0;
    // Iterates over a set built from the multiset so that each name is visited once. Walking the
    // multiset itself would meet each doubled name two times and give 76 where 38 is expected.
    for (const std::string& name : std::set<std::string>(names.begin(), names.end())) twice += names.count(name) == 2;
    EXPECT_EQ(twice, 38);
    // The triple needs its own check, since a count of 3 does not equal 2 and so adds nothing to
    // the tally above.
    EXPECT_EQ(names.count("Mirror"), 3u);
}

// Checks the importer table more loosely than the node types. GUID layout is not tested, because
// at least one importer row writes its GUID as 32 digits without dashes, and group order is not
// tested either.
TEST(Catalogue, ImporterRowsAreDistinctAndGrouped)
{
    std::set<std::string> folded;
    std::map<std::string, int> groups;
    for (const ImporterRow& row : kImporterRows) {
        // Folding before inserting makes the set treat GUIDs that differ only in case as one, so
        // such a pair would lower the size below 28.
        folded.insert(Upper(row.m_classId));
        // operator[] starts an unknown group at 0 before the increment, so the first row of a
        // group gives 1.
        ++groups[row.m_group];
    }
    // This counts distinct GUIDs, while the expected group counts below, 5+5+3+1+3+7+1+1+2 = 28,
    // count rows. Only when both hold is it shown that there are 28 rows and that no GUID among
    // them repeats.
    EXPECT_EQ(folded.size(), 28u);
    const std::map<std::string, int> expected = {{"3D", 5},         {"Image", 5},    {"Shader", 3},
                                                 {"Video", 1},      {"Interactive", 3}, {"Internal", 7},
                                                 {"Text", 1},       {"Script", 1},   {"Particles", 2}};
    // Map equality compares the keys as well as the counts, so an unexpected new group fails the
    // test just as a wrong count does. The order in which the expected groups are written does not
    // matter.
    EXPECT_EQ(groups, expected);
    // No class GUID of the engine's tables occurs in the base plug-in's.
    for (int32_t i = 0; i < FXBase::kNumBaseNodeTypes; ++i) {
        // Both sides are folded, so a clash is found even if the two plug-ins spell the same GUID
        // in different case. The folded base GUID is computed once, outside the scan over the 515
        // engine rows.
        const std::string base = Upper(FXBase::GetBaseNodeType(i)->m_classId);
        for (const NodeTypeRow& row : kNodeTypeRows) EXPECT_NE(Upper(row.m_classId), base);
    }
}

// Calls the plug-in's callbacks directly, without a factory, to pin the protocol a factory depends
// on: a request number and a row index go in, and text, a number or 0 comes out as an intptr_t.
TEST(Catalogue, CallbacksAnswerRowsAndNothingOutside)
{
    struct Case {
        // Holding the callback in the case lets one loop test effects and resource importers
        // alike, since both have the same signature and the same meaning for requests 0 to 3.
        intptr_t (*callback)(int32_t, int32_t);
        int32_t index;
        // Compared exactly, including case and dashes, because callers are handed the GUID as it
        // stands in the table. That is why one case keeps "41fc" in lower case and another has no
        // dashes at all.
        const char* classId;
        const char* name;
        const char* description;
        const char* group;
    };
    // The effect cases include row 0 and row 514, the two ends of the table, so an index that is
    // off by one fails here. Rows are addressed by position, so inserting a row before 514 breaks
    // these cases even if no row has changed.
    const Case cases[] = {
        {&DescribeEffect, 0, "7EA4164D-A7A7-4724-9179-75CDB318A845", "Null", "Null Node", "Geometry"},
        {&DescribeEffect, 514, "E30A32B3-AB8A-4A3B-8CE7-965720BE5A2E", "CSV Graph Source", "CSV Graph Source",
         "Geometry"},
        {&DescribeEffect, 32, "D8716FA9-188C-4B31-BF77-BD48D6BF39B0", "Root", "Root Node", "Nodes"},
        {&DescribeResourceImporter, 9, "955F23B0-D04A-41fc-B3F3-4C4A1303FA02", "Video", "Loads a Video", "Video"},
        {&DescribeResourceImporter, 14, "43DBD5BEDF744E4496327C8063303D14", "Icon",
         "Loads an icon for associating with an exported application", "Image"},
    };
    for (const Case& c : cases) {
        // Adds the row index to each failure message in this iteration. Without it the four
        // comparisons below would report the same source lines for each case.
        SCOPED_TRACE(c.index);
        // Requests 0, 1, 2 and 3 ask for the class GUID, the name, the description and the group,
        // in that order. DescribeUnbuiltRow further down answers with the same numbering and has
        // to be changed along with it.
        EXPECT_STREQ(TextAnswer(c.callback, 0, c.index), c.classId);
        EXPECT_STREQ(TextAnswer(c.callback, 1, c.index), c.name);
        EXPECT_STREQ(TextAnswer(c.callback, 2, c.index), c.description);
        EXPECT_STREQ(TextAnswer(c.callback, 3, c.index), c.group);
    }
    // Request 4 is answered with the colour itself, not with a pointer to anything, so the result
    // is compared as an integer.
    EXPECT_EQ(DescribeEffect(4, 0), 0xCCAA99);
    EXPECT_EQ(DescribeEffect(4, 32), 0xA9A9A9);
    // The range goes beyond the known requests on both sides, so unknown requests are covered
    // together with bad indices. An index outside the table has to give 0 for each of them.
    for (int32_t request = -1; request <= 7; ++request) {
        // 515 is the first index past the last row, 514, and so the one a walk over the rows
        // reaches when it goes one step too far.
        EXPECT_EQ(DescribeEffect(request, 515), 0) << request;
        EXPECT_EQ(DescribeEffect(request, -1), 0) << request;
        EXPECT_EQ(DescribeResourceImporter(request, 28), 0) << request;
        // Index 0 already answers nothing here, so this table is empty. RegistrationWalksEveryRow
        // expects 0 property modifiers for the same reason.
        EXPECT_EQ(DescribePropertyModifier(request, 0), 0) << request;
    }
    // These two use a valid row, so the 0 comes from the request and not from the index. Request 5
    // is the one DescribeUnbuiltRow answers with a created node; resource importers answer nothing
    // to it.
    EXPECT_EQ(DescribeEffect(6, 0), 0);
    EXPECT_EQ(DescribeResourceImporter(5, 0), 0);
}

// Hands the callbacks to a real factory and compares the descriptors it has built with the table
// they came from. A row skipped, repeated or moved during the walk shows up as a wrong count or as
// a mismatch at its index.
TEST(Catalogue, RegistrationWalksEveryRow)
{
    FXBase::Factory factory;
    RegisterPlugin(&factory);
    // An ASSERT, because the loop below asks for descriptors 0 to 514 and would only repeat the
    // same failure if the factory held fewer.
    ASSERT_EQ(factory.GetNumEffects(), 515);
    EXPECT_EQ(factory.GetNumResourceImporters(), 28);
    EXPECT_EQ(factory.GetNumPropertyModifiers(), 0);
    for (int32_t i = 0; i < 515; ++i) {
        const FXBase::EffectDescriptor* descriptor = factory.GetEffectDescriptor(i);
        // Stops before the fields are read, since a null descriptor would be dereferenced on the
        // next line.
        ASSERT_NE(descriptor, nullptr);
        // Uses one index for both sides, so this also requires the factory to keep its effects in
        // table order. A factory that sorted or hashed them would fail even with all rows present.
        EXPECT_EQ(descriptor->m_classId, kNodeTypeRows[i].m_classId);
        EXPECT_EQ(descriptor->m_group, kNodeTypeRows[i].m_group);
        EXPECT_EQ(descriptor->m_colour, kNodeTypeRows[i].m_colour);
        // Unlike the three fields above, this one is compared with a constant: -1 is expected for
        // each of the 515 rows.
        EXPECT_EQ(descriptor->m_nodeShape, -1);
    }
    // The 32-digit importer GUID is found only as written.
    FXBase::ResourceImporterDescriptor importer;
    EXPECT_TRUE(factory.FindResourceImporterDescriptor("43DBD5BEDF744E4496327C8063303D14", importer));
    // Read before the failing lookup below, which is given the same object and might change it.
    EXPECT_EQ(importer.m_name, "Icon");
    // These are the same 32 digits with dashes put in, and the lookup has to miss. Stored GUIDs
    // are matched in the form the table gives them, so adding dashes to that row would break
    // whoever looks it up by the undashed form.
    EXPECT_FALSE(factory.FindResourceImporterDescriptor("43DBD5BE-DF74-4E44-9632-7C8063303D14", importer));

    // A new render device at every call (one lives at a time).
    for (int call = 0; call < 2; ++call) {
        // The pointer is declared inside the loop body, so the first device is deleted before the
        // second call asks for another. Moving it out of the loop, or collecting the devices,
        // would break the rule of one device at a time.
        std::unique_ptr<Core::BaseRenderDevice> device(static_cast<Core::BaseRenderDevice*>(factory.CreateRenderDevice()));
        EXPECT_NE(device, nullptr);
    }
}

// One row whose class the program does not build (every row of the
// catalogue is built now): the factory must make nothing of it and say so.
intptr_t DescribeUnbuiltRow(int32_t request, int32_t index)
{
    // Makes this a table of exactly one row: any other index, negative ones included, is answered
    // with 0, as the plug-in's own callbacks do.
    if (index != 0) return 0;
    switch (request) {
    // String literals live for the whole program, so the pointers stay valid after the return.
    // Text built in a local std::string here would leave the caller with a dangling pointer.
    case 0: return reinterpret_cast<intptr_t>("F00DF00D-0000-4000-8000-000000000001");
    case 1: return reinterpret_cast<intptr_t>("Unbuilt");
    case 2: return reinterpret_cast<intptr_t>("A row of a class not built");
    case 3: return reinterpret_cast<intptr_t>("Test");
    // No class has this name, so CreateBuiltNode gives null and the answer is 0. The row can thus
    // be described in full by requests 0 to 3 while its creation yields nothing, which is the
    // state the next test needs.
    case 5: return reinterpret_cast<intptr_t>(CreateBuiltNode("FwdNoSuchNode"));
    // Colour, request 4, ends up here too, so this row reports a colour of 0.
    default: return 0;
    }
}

// Separates two ways in which creation can give null: a GUID that is registered but has no class
// behind it, which has to be logged, and a GUID that nobody registered, which has to stay silent.
TEST(Catalogue, RowsWhoseClassIsNotBuiltCreateNothingAndAreLogged)
{
    FXBase::Factory factory;
    RegisterPlugin(&factory);
    // Added after the plug-in's own tables, so the odd row sits beside the real ones and the
    // factory has to find it among them.
    factory.RegisterEffects(&DescribeUnbuiltRow);
    // Created after registration, so what the checks below look at comes from the creation calls
    // and not from setting up the factory.
    TessTest::LogCapture log(true);
    EXPECT_EQ(factory.CreateEffect("F00DF00D-0000-4000-8000-000000000001"), nullptr);
    // Matches the message text including the GUID, so rewording the factory's log line means
    // changing this string as well.
    EXPECT_TRUE(log.Contains("Factory.CreateEffect: unable to create effect: F00DF00D-0000-4000-8000-000000000001"));
    // A GUID of no row: null without a message.
    log.Clear();
    // Runs after the capture has been cleared. Without that step the message from the unbuilt row
    // would still be recorded and the check for an empty log at the end would fail.
    EXPECT_EQ(factory.CreateEffect("00000000-0000-0000-0000-000000000000"), nullptr);
    EXPECT_EQ(factory.CreatePropertyModifier("00000000-0000-0000-0000-000000000000"), nullptr);
    // Covers both calls above at once: neither the effect lookup nor the property modifier lookup
    // may log anything for an unknown GUID.
    EXPECT_TRUE(log.Records().empty());
}

// Families are registered side by side, each in its own list: a class two
// families list, or one no catalogue row names, would be a silent mistake.
TEST(Catalogue, EveryFamilyClassIsListedOnceAndNamedByARow)
{
    // A set, because the test only asks whether some row names a class. Two rows that name the
    // same class are no error here.
    std::set<std::string> rowClasses;
    for (int32_t i = 0; i < kNumNodeTypes; ++i) rowClasses.insert(kNodeTypeRows[i].m_className);
    size_t families = 0;
    // Returns the array of lists and writes its length into families through the reference. The
    // pointer alone does not tell where the array ends, so the two have to be used together.
    const BuiltClassList* lists = GetFamilyTypeLists(families);
    // With zero families the loops below would do nothing and the test would pass without having
    // checked a single class.
    ASSERT_GT(families, 0u);
    // Declared outside both loops so that it spans the families. A set per family would miss a
    // class listed in two of them, which is the mistake most likely to happen when families are
    // registered separately.
    std::set<std::string> seen;
    for (size_t f = 0; f < families; ++f) {
        // Catches a family that is registered with an empty list, which the inner loop would pass
        // over without a word.
        ASSERT_GT(lists[f].m_count, 0u) << "family " << f;
        for (size_t i = 0; i < lists[f].m_count; ++i) {
            const std::string name = lists[f].m_classes[i].m_className;
            // insert returns a pair whose second member is false when the name was already there,
            // so this both records the name and tests for the duplicate, whether it is in the same
            // family or in an earlier one.
            EXPECT_TRUE(seen.insert(name).second) << name << " is listed twice";
            // Checks one direction only, from a listed class to a row. A row whose class is in no
            // list is not reported here.
            EXPECT_TRUE(rowClasses.count(name)) << name << " has no catalogue row";
            // Creates by name and not through the list entry, so this shows that the shared lookup
            // reaches the class. The Ref is local to the iteration, so the nodes do not pile up
            // across families.
            Core::Ref<FXBase::Node> node(CreateBuiltNode(name.c_str()));
            EXPECT_NE(node.Get(), nullptr) << name;
        }
    }
    // Unknown and null names are both answered with null. The line after this one keeps the null
    // case from being passed on to a string comparison that would crash.
    EXPECT_EQ(CreateBuiltNode("NoSuchClass"), nullptr);
    EXPECT_EQ(CreateBuiltNode(nullptr), nullptr);
}

// Types of the geometry, lighting and particle affector folders declared
// by their catalogue rows, made as a document makes them: the name each answers (a few answer
// an older name than their row's), the name a new node takes (null: the
// factory's, not the type's) and the node editor's colour, which is the
// type's own and not always its row's.
TEST(Catalogue, DeclaredGeometryAndLightingTypesKeepTheirNamesAndColours)
{
    struct Case {
        // The exact, case-sensitive key given to CreateBuiltNode; note the capitals in
        // FWDReflectionRaytracerNode. It is also printed with each failure, as it is the one field
        // that identifies a case: type names repeat, "Digital Block Glitch" for example.
        const char* className;
        const char* typeName;
        // Null and empty mean different things. Null says that the new node must not carry its
        // type name, whatever else it is called, while an empty string, as for FwdObjectNode, says
        // that the node's name has to be empty.
        const char* nodeName;
        // Signed, so that -1 can stand for a colour this test leaves unchecked. All real colours
        // lie between 0 and 0xFFFFFF and cannot be mistaken for it.
        int32_t colour;
    } cases[] = {
            {"FwdShatterPrimitive3DNode", "Shatter 3D", "Shatter 3D", 0xCCAA99},
            {"FwdVoxelGeometryNode", "Voxel Geometry", nullptr, -1},
            {"FwdLinesFromImageGeometryNode", "Lines From Image", "Lines", 0xCCAA99},
            {"FwdBoundingBoxNode", "Bounding Box", "Bounding Box", 0x1122F0},
            {"FwdPointArrayNode", "Transform Array", "Transform Array", 0x7DAA78},
            {"FwdJSONGraphSourceNode", "CSV Graph Source", "CSV Graph Source", 0xE6DC8A},
            {"FwdCombineGeometryNode", "Combine Geometry", "Combine Geometry", 0xCCAA99},
            {"FwdBoxifyGeometryNode", "Convert Geometry To Boxes", "Convert Geometry To Boxes", 0xFFAAFF},
            {"FwdDesktopWindowGrabberNode", "Desktop Window Grabber", "Desktop Window Grabber", -1},
            {"FwdApplyBakedLightmap", "Apply Baked Lightmap", "Apply Baked Lightmap", 0xFFFFAA},
            {"FwdPlanarReflectionNode", "Planar Reflection", "Planar Reflection", 0xF5F5F5},
            {"FwdTiledVolumetricLightingNode", "Volumetric Lighting", "Volumetric Lighting", 0xAAEEEE},
            {"FwdGameplayRendererNode", "Gameplay Renderer", "Gameplay Renderer", 0xF5F5F5},
            {"FwdPrimitive3DNode", "Shape 3D", "Shape 3D", 0xCCAA99},
            {"FwdPrimitive2DNode", "Shape 2D", "Shape 2D", 0xCCAA99},
            {"FwdGraphGeometryNode", "Graph Geometry", "Graph Geometry", 0xCCAA99},
            {"FwdTextNode", "Text", "Text", 0xCCAA99},
            {"FwdExtrudedSplineGeometryNode", "Extruded Spline", "Extruded Spline", 0xCCAA99},
            {"FwdFacialTrackingGeometryNode", "Graph Geometry", "Facial Tracking Geometry", 0xCCAA99},
            {"FwdGeometryExporterNode", "Geometry Exporter", "Geometry Exporter", -1},
            {"FwdKinectSkeletonNode", "Kinect Mocap Skeleton", "Kinect Mocap Skeleton", -1},
            {"FwdKinectMeshNode", "Kinect Mesh", "Kinect Mesh", 0xFFAAFF},
            {"FwdGameplayLightingNode", "Gameplay Light Baker", "Gameplay Light Baker", 0x808080},
            {"FwdLightingBakerNode", "Baked Lighting Generator", "Baked Lighting Generator", -1},
            {"FwdEbayGraphSourceNode", "Ebay Graph Source", "Ebay Graph Source", 0xE6DC8A},
            {"FwdKinectMeshSmoothModifierNode", "Kinect Mesh Smooth Modifier", "Kinect Mesh Smooth Modifier", 0xFFAAFF},
            {"FwdKinectMeshExtrudeModifierNode", "Kinect Mesh Extrude Modifier", "Kinect Mesh Extrude Modifier",
             0xFFAAFF},
            {"FwdKinectMeshProjectImageModifierNode", "Kinect Mesh Project Image Modifier",
             "Kinect Mesh Project Image Modifier", 0xFFAAFF},
            // Rig, input, modifier, deformer and raytrace types.
            {"FwdClipBoxNode", "Clip Box", "Clip Box", 0x808080},
            {"FwdParentToVertexNode", "Parent To Vertex", "Parent To Vertex", 0x808080},
            {"FwdTransformFromVertexNode", "Transform From Vertex", "Transform From Vertex", 0x7DAA78},
            {"FwdPointCacheNode", "Point Cache", "Point Cache", 0x808080},
            {"FwdGlossyReflectionRaytraceNode", "Glossy Reflection Raytracer", nullptr, 0x808080},
            {"FwdLineRenderNode", "Line Renderer", "Line Renderer", 0x808080},
            {"FwdTriangleOctreeNode", "Triangle Octree", "Triangle Octree", 0x808080},
            {"FwdPointBasedGINode", "Point Based GI", "Point Based GI", 0x808080},
            {"FwdLightmapBakerNode", "Lightmap Baker", "Lightmap Baker", 0x808080},
            {"FwdIKChainNode", "IK Chain", "IK Chain", 0x808080},
            {"FwdSplineNode", "Spline", "Spline", 0x7DAA78},
            {"FwdOSCOutputNode", "OSC Output", "OSC Output", 0xFFFFAA},
            {"FwdOSCTextStringNode", "OSC Text String", "OSC Text String", 0x808080},
            {"FwdReplaceShaderNode", "Replace Shader", "Replace Shader", 0x808080},
            {"FwdVoxelGlobalIlluminationNode", "Voxel Global Illumination", nullptr, 0x808080},
            {"FwdPhotonVisualiserNode", "Photon Visualiser", "Photon Visualiser", 0x808080},
            {"FwdViewportPathTracerNode", "Viewport Path Tracer", "Viewport Path Tracer", 0x808080},
            {"FwdVoxelConeRaytraceNode", "Voxel Cone Raytracer", nullptr, 0x808080},
            {"FwdFoldingDeformerNode", "Folding Deformer", nullptr, 0x808080},
            {"FwdCSGRaytracer", "CSG Raytracer", "CSG Raytracer", 0x808080},
            {"FwdTransparencyRaytracer", "Transparency Raytracer", "Transparency Raytracer", 0x808080},
            // Post-effect types of the modifier and plain-node shapes.
            {"FwdGridPostProcessNode", "Grid", "Grid", 0x808080},
            {"FwdScreenSpaceReflectionNode", "Screen Space Reflections", "Screen Space Reflections", 0x808080},
            {"FwdDepthOfField", "Depth of Field", "Depth of Field", 0x808080},
            {"FwdGlassShadingNode", "Glass Shading", "Glass Shading", 0x808080},
            {"FwdOutlinePostProcess", "Outline", "Outline", 0x808080},
            {"FwdBokehDepthOfField", "Bokeh DOF", "Bokeh DOF", 0x808080},
            {"FwdDeferredDecalPostProcessNode", "Deferred Decal", "Deferred Decal", 0x808080},
            {"FwdLightScatteringBeamNode", "Light Scattering Beam", "Light Scattering Beam", 0x808080},
            {"FwdFinalGatheringNode", "Final Gathering", "Final Gathering", 0x808080},
            {"FwdTemporalAntialiasPostProcess", "Temporal Antialiasing", "Temporal Antialiasing", 0x808080},
            {"FwdScreenSpaceAmbientOcclusionNode", "Screen Space Ambient Occlusion", "Screen Space Ambient Occlusion",
             0x808080},
            {"FwdHDAOPostProcessNode", "HD Ambient Occlusion", "HD Ambient Occlusion", 0x808080},
            {"FwdEnvmapPostProcessNode", "Environment Map", "Environment Map", 0xAAEEEE},
            {"FwdPlanarEnvmapPostProcessNode", "Planar Environment Map", "Planar Environment Map", 0xAAEEEE},
            {"FwdRayTracer", "Raytracer", nullptr, 0x808080},
            {"FwdSDFAmbientOcclusionNode", "SDF Ambient Occlusion", nullptr, 0x808080},
            {"FWDReflectionRaytracerNode", "Reflection Raytracer", nullptr, 0x808080},
            {"FwdSingleSheetScatteringNode", "Single Sheet Scattering", nullptr, 0x808080},
            {"FwdLineDistortion", "Line Distortion", "Line Distortion", 0x808080},
            {"FwdToneMapPostProcess", "Tone Map", "Tone Map", 0x808080},
            {"FwdStrobePostProcess", "Strobe", "Strobe", 0x808080},
            {"FwdCombineColourGradesPostProcess", "Combine Colour Grades", "Combine Colour Grades", 0x808080},
            {"FwdGradient2DNode", "Gradient 2D", "Gradient 2D", 0x808080},
            {"FwdGradient3DNode", "Gradient 3D", "Gradient 3D", 0x808080},
            {"FwdGradientBezierNode", "Gradient Patch", "Gradient Patch", 0x808080},
            {"FwdVoronoi2DNode", "Voronoi 2D", "Voronoi 2D", 0x808080},
            {"FwdDXTCompressionPostProcess", "DXT Compression", "DXT Compression", 0x808080},
            {"FwdQDTCompressionPostProcess", "QDT Compression", "QDT Compression", 0x808080},
            // Post-effect types of the video-processing shape take its colour.
            {"FwdObjectMotionBlur", "Object Motion Blur", "Motion Blur", 0xD5CA97},
            {"FwdLocalContrastPostProcess", "Local Contrast", "Local Contrast", 0xD5CA97},
            {"FwdColourGradingPostProcess", "Colour Grading", "Colour Grading", 0xD5CA97},
            {"FwdColourLUTPostProcess", "Apply Colour LUT", "Apply Colour LUT", 0xD5CA97},
            {"FwdTintPostProcess", "Tint", "Tint", 0xD5CA97},
            {"FwdRecolourPostProcessNode", "Recolour", "Recolour", 0xD5CA97},
            {"FwdDataMoshPostProcess", "Datamosh", "Datamosh", 0xD5CA97},
            {"FwdBadDigitalPostProcess", "Bad Digital", "Bad Digital", 0xD5CA97},
            {"FwdMotionDataMoshPostProcess", "Motion Datamosh", "Datamosh", 0xD5CA97},
            {"FwdDigitalColourBlocksPostProcess", "Digital Block Glitch", "Digital Block Glitch", 0xD5CA97},
            {"FwdDigitalChromaGlitchPostProcess", "Digital Block Glitch", "Digital Block Glitch", 0xD5CA97},
            {"FwdSlitScanPostProcess", "Slit Scan", "Slit Scan", 0xD5CA97},
            {"FwdGlowPostProcess", "Glow", "Glow", 0xD5CA97},
            {"FwdDirectionalBlurPostProcess", "Directional Blur", "Directional Blur", 0xD5CA97},
            {"FwdBlurPostProcessNode", "Blur", "Blur", 0xD5CA97},
            {"FwdSegmentedSmoothPostProcessingNode", "Smooth With Colour Segmentation", "Edge-Aware Blur", 0xD5CA97},
            {"FwdVHSBlurPostProcess", "VHS Blur", "VHS Blur", 0xD5CA97},
            {"FwdRadialBlurPostProcess", "Radial Blur", "Radial Blur", 0xD5CA97},
            {"FwdFeedbackBlur", "Feedback Stretch+Blur", "Feedback Stretch+Blur", 0xD5CA97},
            {"FwdFrameFeedback", "Frame Feedback", "Frame Feedback", 0xD5CA97},
            // Deformer types of the deformer family and beside it.
            {"FwdChunkEffectorDeformerNode", "Chunk Effector Deformer", nullptr, 0x808080},
            {"FwdColourRampDeformerNode", "Colour Ramp Deformer", "Colour Ramp Deformer", 0x808080},
            {"FwdColourMapDeformerNode", "Colour Map Deformer", "Colour Map Deformer", 0x808080},
            {"FwdDisplacementDeformerNode", "Displacement Deformer", nullptr, 0x808080},
            {"FwdDisplacementMapNode", "Displacement Map", nullptr, 0x808080},
            {"FwdFaceTrackingDeformerNode", "Face Tracking Deformer", nullptr, 0x808080},
            {"FwdFFTDeformerNode", "FFT Deformer", "FFT Deformer", 0x808080},
            {"FwdGenerateFertilizerTimesDeformerNode", "Generate Fertilizer Times", nullptr, 0x808080},
            {"FwdMDDDeformerNode", "MDD Deformer", nullptr, 0x808080},
            {"FwdPointDeformerNode", "Point Deformer", nullptr, 0x808080},
            {"FwdSplineDeformerNode", "Spline Deformer", nullptr, 0x808080},
            {"FwdTransformDeformerNode", "Plain Deformer", nullptr, 0x808080},
            {"FwdWaterHeightfieldNode", "Water 2D Heightfield", nullptr, 0x808080},
            {"FwdWaterRippleAffectorNode", "Field Water Ripple Affector", "Field Ripple Affector", 0x808080},
            // Shading-node and ramp types.
            {"FwdNullShadingNode", "Null", "Null", 0x808080},
            {"FwdGridShadingNode", "Grid", "Grid", 0x808080},
            {"FwdGradientShadingNode", "Gradient", "Gradient", 0x808080},
            {"FwdNoiseShadingNode", "Noise", "Noise", 0x808080},
            {"FwdFractalNoiseShadingNode", "Fractal Noise", "Fractal Noise", 0x808080},
            {"FwdProceduralShadingNode", "Procedural", "Procedural", 0x808080},
            {"FwdTextureShadingNode", "Texture", "Texture", 0x808080},
            {"FwdColourTextureRamp", "Colour Image Ramp", "Colour Image Ramp", 0xE6DC8A},
            {"FwdMultiMaterialSelectNode", "Multi Material", "Multi Material", 0x808080},
            // Input types.
            {"FwdPerceptionNeuronSkeletonNode", "Perception Neuron Mocap Skeleton", "Perception Neuron Mocap Skeleton",
             0x808080},
            {"FwdEnlivenSkeletonNode", "Enliven Mocap Skeleton", "Enliven Mocap Skeleton", 0x808080},
            {"FwdMocapStreamNode", "Mocap Stream Source", "Mocap Stream Source", 0x808080},
            {"FwdHotZoneNode", "Hot Zone", "Hot Zone", 0xFFAAAA},
            {"FwdMocapSensorNode", "Mocap Sensor", "Mocap Sensor", 0x808080},
            {"FwdKinect2SkeletonNode", "Kinect2 Mocap Skeleton", "Kinect2 Mocap Skeleton", 0x808080},
            {"FwdVRTouchControllerNode", "VR Controller", "VR Controller", 0xFFAAAA},
            {"FwdVRLookatTriggerNode", "VR Look-At Trigger", "VR Look-At Trigger", 0xFFAAAA},
            // Modifier types.
            {"FwdColourNode", "Colour", "Colour", 0x808080},
            {"FwdTimeStretchNode", "Time Stretch", "Time Stretch", 0x808080},
            {"FwdTextureBlender", "Texture Blender", "Texture Blender", 0x808080},
            {"FwdReplaceTextureNode", "Replace Texture", "Replace Texture", 0x808080},
            // Types whose properties are their own, on the declared skeleton.
            {"FwdBone", "Bone", "Bone", 0x808080},
            {"FwdMorphNode", "Morph Controller", nullptr, 0x808080},
            {"FwdColourRamp", "Colour Ramp", "Colour Ramp", 0xE6DC8A},
            {"FwdMotiveRigidBodyNode", "Motive Rigid Body", "Motive Rigid Body", 0xFFFFAA},
            {"FwdOSCModifierNode", "OSC Modifier", "OSC Modifier", 0x808080},
            {"FwdMIDIModifierNode", "MIDI Modifier", "MIDI Modifier", 0x808080},
            {"FwdBeatModifierNode", "Sound Modifier", "Sound Modifier", 0x808080},
            {"FwdObjectNode", "Object", "", 0xAAAAFF},
            {"FwdScene", "LWS Scene", "Scene", 0xAAFFAA},
            // Light sources take the lights' colour, not their rows'.
            {"FwdLight", "Light", "Light", 0xAAFFAA},
            {"FwdAmbientLight", "Ambient Light", "Ambient Light", 0xAAFFAA},
            {"FwdAreaLight", "Area Light", "Area Light", 0xAAFFAA},
            {"FwdDirectionalLight", "Directional Light", "Directional Light", 0xAAFFAA},
            {"FwdMeshAreaLight", "Area Lights From Polygons", "Area Lights From Polygons", 0xAAFFAA},
            {"FwdMeshPointLight", "Point Lights From Vertices", "Point Lights From Vertices", 0xAAFFAA},
            // Particle emitters, renderers and the other particle types.
            {"FwdParticleGPUPrimitiveEmitterNode", "Primitive Emitter", nullptr, 0x808080},
            {"FwdParticleGPUMeshEmitterNode", "Mesh Emitter", nullptr, 0x808080},
            {"FwdParticleGPUImageEmitterNode", "Image Emitter", nullptr, 0x808080},
            {"FwdParticleGPUSplineEmitterNode", "Spline Emitter", nullptr, 0x808080},
            {"FwdParticleGPUTrailEmitterNode", "Trail Emitter", nullptr, 0x808080},
            {"FwdParticleGPUScreenEmitterNode", "Screen Emitter", nullptr, 0x808080},
            {"FwdParticleGPUVideoFeatureEmitterNode", "Video Feature Emitter", nullptr, 0x808080},
            {"FwdParticleGPUParticleCacheEmitterNode", "Particle Cache Emitter", nullptr, 0x808080},
            {"FwdParticleGPUSDFEmitterNode", "SDF Emitter", nullptr, 0x808080},
            {"FwdParticleGPUProceduralEmitterNode", "Procedural Emitter", "Procedural Emitter", 0x808080},
            {"FwdParticleGPUFieldEmitterNode", "Field Emitter", nullptr, 0x808080},
            {"FwdParticleBoundingBoxNode", "Particle Bounding Box", nullptr, 0x808080},
            {"FwdParticleGPUEventNode", "Particle Event", nullptr, 0x508AFF},
            {"FwdParticleMeshDeformerNode", "Particle Mesh Deformer", "Particle Mesh Deformer", 0xA0B2C8},
            {"FwdParticleBoneDeformerNode", "Particle Bone Deformer", "Particle Bone Deformer", 0xA0B2C8},
            {"FwdSubdivisionParticleDeformerNode", "Subdivision Particle Deformer", nullptr, 0x808080},
            // Particle shading types take the affectors' colour; the life colour
            // type answers an older name than its row's.
            {"FwdParticleGPULifeColourAffectorNode", "Life Colour Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUKeyedColourShadingNode", "Keyed Colour", nullptr, 0x508AFF},
            {"FwdParticleGPUImageShadingNode", "Image Shading", nullptr, 0x508AFF},
            {"FwdParticleGPUVolumeShadowNode", "Volume Shadow Shading", nullptr, 0x508AFF},
            {"FwdParticleGPUVoxelConeShadingNode", "Voxel Cone Shading", nullptr, 0x508AFF},
            {"FwdParticleGPUDensityShadingNode", "Density Shading", nullptr, 0x508AFF},
            {"FwdParticleGPUDistanceShadingNode", "Distance Shading", nullptr, 0x508AFF},
            {"FwdParticleGPULightingShadingNode", "Lighting", nullptr, 0x508AFF},
            {"FwdParticleGPUNoiseShadingNode", "Noise Shading", nullptr, 0x508AFF},
            {"FwdParticleGPUAttributeShadingNode", "Attribute Shading", nullptr, 0x508AFF},
            {"FwdParticleGPUImageDisplacementNode", "Image Displacement", nullptr, 0x508AFF},
            {"FwdParticleGPUMappingDisplacementNode", "Displace To Shape", nullptr, 0x508AFF},
            {"FwdParticleGPUModulatorNode", "Modulator", nullptr, 0x508AFF},
            {"FwdRealflowParticleNode", "Realflow Particle Animation", nullptr, 0x808080},
            {"FwdParticleGPUImageAffectorNode", "Image Affector", nullptr, 0x508AFF},
            // Particle renderers show the renderers' colour, whatever their rows give.
            {"FwdParticleGPUSortedPointRenderNode", "Point Renderer", "Point Renderer", 0x508AFF},
            {"FwdParticleGPUTrailRenderNode", "Trail Renderer", "Trail Renderer", 0x508AFF},
            {"FwdParticleGPULineRenderNode", "Line Renderer", "Line Renderer", 0x508AFF},
            {"FwdParticleGPUMeshRenderNode", "Mesh Renderer", "Mesh Renderer", 0x508AFF},
            {"FwdParticleGPUVolumeRenderNode", "Volume Renderer", "Volume Renderer", 0x508AFF},
            {"FwdParticleGPULineConnectionRenderNode", "Line Connection Renderer", "Line Connection Renderer",
             0x508AFF},
            {"FwdParticleGPUDotMatrixRenderNode", "Dot Matrix Renderer", "Dot Matrix Renderer", 0x508AFF},
            {"FwdParticleGPUBlobRenderNode", "Blob Renderer", "Blob Renderer", 0x508AFF},
            {"FwdParticleGPURenderToSurfacesNode", "Render Particles To Surfaces", "Render Particles To Surfaces",
             0x508AFF},
            {"FwdParticleGPUShape2DRenderNode", "Shape 2D Renderer", "Shape 2D Renderer", 0x508AFF},
            {"FwdParticleGPUStochasticRenderNode", "Stochastic Renderer", "Stochastic Renderer", 0x508AFF},
            {"FwdParticleGPUGradient2DRenderNode", "Gradient 2D Renderer", "Gradient 2D Renderer", 0x508AFF},
            {"FwdParticleGPUMeshWrapRenderNode", "Geometry Connection Renderer", "Geometry Connection Renderer",
             0x508AFF},
            // Particle affectors take the family's colour, not their rows'; many
            // answer a longer name than their row's.
            {"FwdParticleGPUClothAffectorNode", "Cloth Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUSpringAffectorNode", "Spring Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUExplodeAffectorNode", "Explode Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUObjectCollisionAffectorNode", "Object Collision Affector", nullptr, 0x508AFF},
            {"FwdParticleGPURayCollisionAffectorNode", "Collision Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUForceAffectorNode", "Force Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUCurlNoiseAffectorNode", "Curl Noise Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUFieldAffectorNode", "Field Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUVortexAffectorNode", "Vortex Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUShockwaveAffectorNode", "Shockwave Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUSplineAffectorNode", "Spline Attractor", nullptr, 0x508AFF},
            {"FwdParticleGPUVelocityAffectorNode", "Velocity Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUScaleAffectorNode", "Scale Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUMeshAttractorNode", "Mesh Attractor", nullptr, 0x508AFF},
            {"FwdParticleGPUPointAffectorNode", "Point Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUTurbulenceAffectorNode", "Turbulence Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUPrimitiveAffectorNode", "Primitive Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUKillBoxAffectorNode", "Kill Box Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUFlockAffectorNode", "Flock Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUSPHAffectorNode", "SPH Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUSDFAffectorNode", "Object Distance Field Affector", nullptr, 0x508AFF},
            {"FwdParticleGPUFLIPAffectorNode", "Fluid FLIP Affector", nullptr, 0x508AFF},
            // Cloners, the source cloners too, take the cloning colour.
            {"FwdCloner", "Cloner", "Cloner", 0x7DAA78},
            {"FwdRandomCloner", "Random Cloner", "Random Cloner", 0x7DAA78},
            {"FwdCloneToImage", "Clone To Image", "Clone To Image", 0x7DAA78},
            {"FwdCloneToVoxels", "Clone To Volume", "Clone To Volume", 0x7DAA78},
            {"FwdCloneToProcedurals", "Clone To Procedurals", "Clone To Procedurals", 0x7DAA78},
            {"FwdCloneToMesh", "Clone To Mesh", "Clone To Mesh", 0x7DAA78},
            {"FwdCloneToParticles", "Clone To Particles", "Clone To Particles", 0x7DAA78},
            {"FwdCloneToSpline", "Clone To Spline", "Clone To Spline", 0x7DAA78},
            {"FwdCloneToTransformArray", "Clone To Transform Array", "Clone To Transform Array", 0x7DAA78},
            // Layer and picture types.
            {"FwdOverlayLayerNode", "Overlay Layer", "Overlay Layer", 0xF5F5F5},
            {"FwdRenderLayerNode", "Render Layer", "Render Layer", 0xF5F5F5},
            {"FwdRenderToTextureNode", "Render To Texture", "Render To Texture", 0xF5F5F5},
            {"FwdRenderToSurfacesNode", "Render To Surfaces", "Render To Texture", 0xF5F5F5},
            {"FwdImagePlaneNode", "Image Plane", "Image Plane", 0xCCAA99},
            {"FwdImage2DNode", "Image 2D", "Image 2D", 0xE6DC8A},
            {"FwdDropShadowImageNode", "Drop Shadow Image", "Drop Shadow Image", 0x808080},
            {"FwdProjectImageNode", "Project Image", "Project Image", 0x808080},
            // Video types answer their rows' descriptions (a few an older name).
            {"FwdVideoRenderOutputNode", "Video Output Renderer", "Video Output Renderer", 0xD5CA97},
            {"FwdVideoFrameDelayFrameNode", "Frame Delay Frame", "Frame Delay Frame", 0xD5CA97},
            {"FwdVideoInSourceNode", "Video In Source", "Video In Source", 0xD5CA97},
            {"FwdVideoMatchMoveNode", "Video Match Move", "Video Match Move", 0xD5CA97},
            {"FwdVideoNullNode", "Video Null", "Video Null", 0xD5CA97},
            {"FwdVideoFindFeaturesNode", "Video Find Features", "Video Find Features", 0xD5CA97},
            {"FwdVideoForegroundMaskNode", "Video Mask", "Video Mask", 0xD5CA97},
            {"FwdVideoFrameBufferNode", "Video Frame Buffer", "Video Frame Buffer", 0xD5CA97},
            {"FwdVideoMultiplexSourceNode", "Video Multiplex Sources", "Video Multiplex Source", 0xD5CA97},
            {"FwdVideoOpticalFlowNode", "Video Optical Flow", "Video Optical Flow", 0xD5CA97},
            {"FwdVideoRenderSourceNode", "Rendered Video Source", "Rendered Video Source", 0xD5CA97},
            {"FwdVideoSourceNode", "Video Source", "Video Source", 0xD5CA97},
            {"FwdVideoTrackFeaturesNode", "Video Track Features", "Video Track Features", 0xD5CA97},
            {"FwdVideoTrackPointsNode", "Video Track Points", "Video Track Points", 0xD5CA97},
            {"FwdImageFileLoaderNode", "Image File Loader", "Image File Loader", 0xE6DC8A},
            {"FwdBakeLightingNode", "Render To Texture", "Bake Lighting", -1},
            {"FwdJavascriptNode", "Javascript", "Javascript", 0x808080},
            // Field and generator types (the field particle affectors take the
            // particle affectors' colour; a few keep the factory's name).
            {"FwdFieldFieldEmitterNode", "Field Emitter", "Field Emitter", 0x808080},
            {"FwdFieldKinectMeshEmitterNode", "Field Kinect Mesh Emitter", "Field Kinect Mesh Emitter", 0x808080},
            {"FwdFieldImageEmitterNode", "Field Image Emitter", "Image Emitter", 0x808080},
            {"FwdFieldMeshEmitterNode", "Field Mesh Emitter", "3D Object Emitter", 0x808080},
            {"FwdFieldPrimitiveEmitterNode", "Field Primitive Emitter", "Primitive Emitter", 0x808080},
            {"FwdFieldParticleEmitterNode", "Field Particle Emitter", "Particle Emitter", 0x808080},
            {"FwdFieldMeshingEmitterNode", "Procedural Emitter", "Procedural Emitter", 0x508AFF},
            {"FwdFieldPositionBasedDeformerNode", "Field Position-Based Deformer", "Field Position-Based Deformer",
             0x808080},
            {"FwdFieldShadowNode", "Field Shadow", "Field Shadow", 0x808080},
            {"FwdFieldRenderNode", "Field Renderer", "Field Renderer", 0x808080},
            {"FwdFieldImageAffectorNode", "Field Image Affector", "Field Image Affector", 0x808080},
            {"FwdFluidAffectorNode", "Field Fluid Affector", "Field Fluid Affector", 0x7733AA},
            {"FwdFieldReactionDiffusionAffectorNode", "Field Reaction-Diffusion", "Reaction-Diffusion", 0x7733AA},
            {"FwdFieldDerivativeFeedbackAffectorNode", "Field Derivative Feedback", "Derivative Feedback", 0x7733AA},
            {"FwdFieldVortexAffectorNode", "Vortex Affector", "Vortex Affector", 0x508AFF},
            {"FwdFieldTurbulenceAffectorNode", "Turbulence Affector", "Turbulence Affector", 0x508AFF},
            {"FwdFieldPrimitiveAffectorNode", "Primitive Affector", "Primitive Affector", 0x508AFF},
            {"FwdFieldFieldAffectorNode", "Field Affector", "Field Affector", 0x508AFF},
            {"FwdFieldCurlNoiseAffectorNode", "Curl Noise Affector", "Curl Noise Affector", 0x508AFF},
            {"FwdFieldPointAffectorNode", "Point Affector", "Point Affector", 0x508AFF},
            {"FwdFieldRootNode", "Field Root", "Field Root", 0x808080},
            {"FwdFieldLevelSetRootNode", "Field Level Set Root", "Field Root", 0x808080},
            {"FwdFlowFieldNode", "Flow Field", "Flow Field", 0x808080},
            {"FwdFluid2DNode", "Fluid 2D", "Fluid 2D", 0x808080},
            {"FwdRigidBodySolverNode", "Rigid Body Solver", nullptr, 0x808080},
            {"FwdRigidBodyForceAffectorNode", "Rigid Body Force Affector", nullptr, 0x508AFF},
            {"FwdRigidBodyNode", "Rigid Body", nullptr, 0x508AFF},
            {"FwdCurveMaskGeneratorNode", "Curve Mask", "Curve Mask", 0xD5CA97},
            {"FwdFreehandMaskGeneratorNode", "Freehand Mask", "Freehand Mask", 0xD5CA97},
            {"FwdFFTTextureGeneratorNode", "FFT Texture", "FFT Texture", 0xD5CA97},
            {"FwdMIDITextureGeneratorNode", "MIDI Keyboard Texture", "MIDI Keyboard", 0xD5CA97},
    };
    for (const Case& c : cases) {
        // A fresh node for each case, made straight from the class name without GUID or factory.
        // Names and colours read below are therefore what the type sets up by itself, with nothing
        // added by a factory.
        Core::Ref<FXBase::Node> node(CreateBuiltNode(c.className));
        // Ends the whole test and not just this case, because the node is dereferenced below.
        // Cases after a class that cannot be created stay unchecked until that one is mended.
        ASSERT_NE(node.Get(), nullptr) << c.className;
        // The types come in two families with separate base classes, plain nodes and modifiers.
        // Both casts are tried, and the one that is not null provides the type name.
        const auto* plain = dynamic_cast<FwdBaseNode*>(node.Get());
        const auto* modifier = dynamic_cast<FwdBaseModifier*>(node.Get());
        // Needed before the next line, which falls back to modifier whenever plain is null and
        // would otherwise call through a null pointer.
        ASSERT_TRUE(plain || modifier) << c.className;
        EXPECT_STREQ(plain ? plain->GetTypeName() : modifier->GetTypeName(), c.typeName) << c.className;
        // FwdLinesFromImageGeometryNode shows why type and node name are separate columns: its
        // type answers "Lines From Image" but its new node is called "Lines". For
        // FwdVoxelGeometryNode the column is null, so any name other than "Voxel Geometry" passes.
        // The unbraced else binds to this if because the gtest macros are written to be complete
        // statements.
        if (c.nodeName) EXPECT_EQ(node->GetName(), c.nodeName) << c.className;
        else EXPECT_NE(node->GetName(), c.typeName) << c.className;
        // Skips the comparison for -1 only; a colour of 0 would still be compared.
        // FwdDesktopWindowGrabberNode is one of the cases skipped, and no other check in this test
        // looks at its colour.
        if (c.colour >= 0) {
            EXPECT_EQ(node->GetColour(), c.colour) << c.className;
        }
        // Stricter than the test below, which passes over nodes without a run-time object: each
        // type listed here must have one as soon as it is created.
        EXPECT_NE(FXBase::SceneNodeOf(node->GetSceneNode()), nullptr) << c.className;
    }
}

// Kind tests are divisibility tests of type ids: a class whose own factor
// repeats another kind's would pass that kind's test (cloners would take a
// particle emitter for a procedural-meshing node and leave it out). Every
// run-time class of the catalogue passes each kind's test exactly when it
// is of that class.
TEST(Catalogue, EveryRunTimeClassPassesTheKindTestsOfItsOwnClassesOnly)
{
    // Pairs each type id with a check that does not use type ids at all, so the two can be held
    // against each other. To cover another kind, add a row with its id and a dynamic_cast to the
    // same class.
    struct Kind {
        const char* name;
        // With made-up ids: if one kind is 2*3 = 6 and another is 2*5 = 10, a class below the
        // second that takes 3 as its own factor gets 30. As 30 % 6 is 0, it would pass as the
        // first kind too, though it does not derive from it.
        uint32_t typeId;
        // A plain function pointer is enough, since the lambdas capture nothing and convert to it.
        bool (*is)(Scenegraph::BaseNode*);
    } kinds[] = {
        {"procedural meshing", Fwd::MeshingBaseNode::kTypeId,
         [](Scenegraph::BaseNode* n) { return dynamic_cast<Fwd::MeshingBaseNode*>(n) != nullptr; }},
        {"cloner", Scenegraph::ClonerNode::kTypeId,
         [](Scenegraph::BaseNode* n) { return dynamic_cast<Scenegraph::ClonerNode*>(n) != nullptr; }},
        {"particle emitter", Fwd::ParticleGPUEmitterNode::kTypeId,
         [](Scenegraph::BaseNode* n) { return dynamic_cast<Fwd::ParticleGPUEmitterNode*>(n) != nullptr; }},
    };
    size_t families = 0;
    const BuiltClassList* lists = GetFamilyTypeLists(families);
    // Counts the run-time objects that were really compared, so that the skipping below cannot
    // empty the test unnoticed.
    size_t checked = 0;
    for (size_t f = 0; f < families; ++f)
        for (size_t i = 0; i < lists[f].m_count; ++i) {
            const std::string name = lists[f].m_classes[i].m_className;
            Core::Ref<FXBase::Node> node(CreateBuiltNode(name.c_str()));
            // Guards against a node that was not created, which then counts as having no run-time
            // object. The raw pointer is used only within this iteration, while the Ref still
            // holds the node it came from.
            Scenegraph::BaseNode* runtime = node ? FXBase::SceneNodeOf(node->GetSceneNode()) : nullptr;
            // Leaves out such classes without failing: a missing node is already reported by
            // EveryFamilyClassIsListedOnceAndNamedByARow.
            if (!runtime) continue;
            ++checked;
            // Demands equality and not just implication, so both errors are caught: a class
            // accepted as a kind it does not derive from, and a class rejected by the kind it does
            // derive from.
            for (const Kind& kind : kinds)
                EXPECT_EQ(runtime->IsKindOf(kind.typeId), kind.is(runtime)) << name << " as " << kind.name;
        }
    // A lower bound and not an exact count, so adding a class does not break it. If creation or
    // the step to the run-time object failed widely, the loop would skip nearly everything, and
    // this line is what would fail.
    EXPECT_GT(checked, 400u);
}

} // namespace
