// Unique paths of imported nodes: a taken path gets the first free "_N".
#include "c4d/UniqueNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

namespace Bridge = Tessarine::TessarineC4D;

TEST(C4DUniqueNames, TakenNamesGetTheFirstFreeSuffix)
{
    const struct
    {
        const char* what;
        std::vector<std::string> requests;
        // Answer i belongs to request i, and the order counts because each answer is taken from
        // then on. With "_A", "_A", "_A_1", "_A" the second takes "_A_1", so the third must become
        // "_A_1_1" and the last "_A_2".
        std::vector<std::string> answers;
    } cases[] = {
        {"three cubes under a group",
         {"_Group", "_Group_Cube", "_Group_Cube", "_Group_Cube"},
         {"_Group", "_Group_Cube", "_Group_Cube_1", "_Group_Cube_2"}},
        {"a node already named like a suffix",
         {"_Group_Cube", "_Group_Cube_1", "_Group_Cube", "_Group_Cube"},
         {"_Group_Cube", "_Group_Cube_1", "_Group_Cube_2", "_Group_Cube_3"}},
        {"a suffixed name taken again",
         {"_A", "_A", "_A_1", "_A"},
         {"_A", "_A_1", "_A_1_1", "_A_2"}},
        {"empty names", {"", "", ""}, {"", "_1", "_2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new set for each case, so names do not carry over.
        Bridge::UniqueNameSet names;
        for (size_t i = 0; i < c.requests.size(); ++i) EXPECT_EQ(names.MakeUnique(c.requests[i]), c.answers[i]) << i;
    }
}

TEST(C4DUniqueNames, NamesAddedElsewhereCount)
{
    Bridge::UniqueNameSet names;
    names.Add("0a1b_left");
    names.Add("_Cube_1");
    EXPECT_TRUE(names.Contains("0a1b_left"));
    EXPECT_EQ(names.MakeUnique("0a1b_left"), "0a1b_left_1");
    EXPECT_EQ(names.MakeUnique("_Cube"), "_Cube");
    // "_Cube_1" was added by hand above, so the search steps over it to 2.
    EXPECT_EQ(names.MakeUnique("_Cube"), "_Cube_2");
    names.Clear();
    // Clearing frees the plain name again.
    EXPECT_EQ(names.MakeUnique("_Cube"), "_Cube");
}

} // namespace
