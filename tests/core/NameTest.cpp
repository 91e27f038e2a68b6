/*
 * Tests CName, a small handle holding an index into the global CNamesMap that GNames points at.
 * Each test installs its own table, so indices start at 1 after the empty entry at 0. The tests
 * cover empty texts, reuse of entered texts, comparisons that only look up, the table's hard
 * limit, copying, and the CNewNamesCount scope. They also cover the split between names entered
 * from data and the reserve kept for the program.
 */
#include "core/Name.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Every test gets a fresh table so indices are predictable.
class NameTest : public ::testing::Test
{
protected:
    // CName constructors enter text into whatever GNames points at, so every name made in a test
    // lands in m_Names.
    void SetUp() override
    {
        m_Saved = GNames;
        GNames = &m_Names;
    }
    void TearDown() override { GNames = m_Saved; }

    CNamesMap m_Names;
    CNamesMap* m_Saved = nullptr;
};
}

TEST_F(NameTest, EmptyNamesAreIndexZeroAndFalse)
{
    // A null pointer, "" and an empty std::string all map to index 0, the entry the table starts
    // with. The count stays at 1.
    const CName empties[] = {CName(), CName(static_cast<const char*>(nullptr)), CName(""), CName(std::string())};
    for (const CName& name : empties)
    {
        EXPECT_EQ(name.GetIndex(), 0);
        EXPECT_FALSE(name);
        EXPECT_STREQ(name.c_str(), "");
        EXPECT_EQ(name, CName());
        EXPECT_TRUE(name == "");
    }
    EXPECT_EQ(m_Names.GetCount(), 1u) << "empty texts must never be entered";
}

TEST_F(NameTest, SameTextSameIndexAndTableGrowsOnce)
{
    CName a("Sprite");
    CName b(std::string("Sprite"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(m_Names.GetCount(), 2u);
    EXPECT_STREQ(a.c_str(), "Sprite");
}

// Less-than compares indices, not text. "b" is entered first and gets the lower index, so b < a.
TEST_F(NameTest, CaseSensitiveAndOrderedByFirstEntry)
{
    CName b("b");
    CName a("a");
    EXPECT_TRUE(b < a);
    EXPECT_FALSE(a < b);
    EXPECT_NE(CName("Abc"), CName("abc"));
}

TEST_F(NameTest, TextComparisonsDoNotEnterText)
{
    CName x("x");
    unsigned before = m_Names.GetCount();
    EXPECT_TRUE(x == "x");
    EXPECT_TRUE(x == std::string("x"));
    EXPECT_TRUE(x != "y");
    EXPECT_TRUE(x != std::string("X"));
    EXPECT_FALSE(x == static_cast<const char*>(nullptr));
    EXPECT_EQ(m_Names.GetCount(), before);
}

TEST_F(NameTest, ClearForgetsHandleOnly)
{
    CName name("kept");
    unsigned short index = name.GetIndex();
    name.clear();
    EXPECT_EQ(name, CName());
    EXPECT_EQ(CName("kept").GetIndex(), index);
}

// Index 0 is the empty entry. 500 lies past the only entry this table holds and also gives "".
TEST_F(NameTest, TranslateOutOfRangeIsEmpty)
{
    EXPECT_STREQ(m_Names.TranslateIndex(0), "");
    EXPECT_STREQ(m_Names.TranslateIndex(500), "");
}

TEST_F(NameTest, FullTableIsFatalNotAWrap)
{
    // 65,535 distinct names fit; the next one would reuse index 0 and alias every later name.
    for (unsigned i = 1; i <= CNamesMap::MaxNames; ++i)
        ASSERT_EQ(m_Names.AllocateIndex(std::to_string(i).c_str()), i);
    // A text that is already entered returns its index without allocating, so lookups keep working
    // when the table is full.
    EXPECT_EQ(m_Names.AllocateIndex("1"), 1) << "existing names still resolve when full";
    EXPECT_DEATH(m_Names.AllocateIndex("one too many"), "names table is full");
}

TEST_F(NameTest, CopiedTableOwnsItsTexts)
{
    // These temporaries enter "alpha" as 1 and "beta" as 2. After copy is deleted, assigned still
    // resolves both and allocates "gamma" as 3, just as the original does.
    CName("alpha");
    CName("beta");
    auto* copy = new CNamesMap(m_Names);
    CNamesMap assigned;
    assigned = *copy;
    delete copy; // the copies must not point into each other's storage
    EXPECT_EQ(assigned.AllocateIndex("beta"), 2);
    EXPECT_STREQ(assigned.TranslateIndex(1), "alpha");
    EXPECT_EQ(assigned.AllocateIndex("gamma"), 3);
    EXPECT_EQ(m_Names.AllocateIndex("gamma"), 3);
}

TEST_F(NameTest, CountingNewNamesEntersNothing)
{
    CName known("known");
    const unsigned before = m_Names.GetCount();
    {
        // While a CNewNamesCount is alive, unknown texts give index 0 and are counted instead of
        // entered. "a" twice counts once and "" not at all, which makes 2.
        CNewNamesCount count;
        EXPECT_EQ(CName("known"), known) << "texts already entered keep their index";
        for (const char* text : {"a", "b", "a", ""})
            EXPECT_EQ(CName(text).GetIndex(), 0) << text;
        EXPECT_EQ(count.GetCount(), 2u);
        EXPECT_EQ(m_Names.GetCount(), before);
    }
    EXPECT_NE(CName("a").GetIndex(), 0) << "entering works again once the count is over";
}

TEST_F(NameTest, DataMayNotTakeTheProgramsReserve)
{
    // Fills the table until the entered names, not counting the empty entry, reach MaxDataNames.
    // The loop's first name is "n1", so "n5" exists below.
    while (m_Names.GetCount() - 1 < CNamesMap::MaxDataNames)
        CName("n" + std::to_string(m_Names.GetCount()));
    EXPECT_FALSE(m_Names.HasRoomForData(1));
    EXPECT_TRUE(m_Names.HasRoomForData(0));
    EXPECT_FALSE(CName::CanEnterFromData("fresh"));
    EXPECT_TRUE(CName::CanEnterFromData("n5")) << "names already entered are always fine";
    EXPECT_NE(CName("program").GetIndex(), 0) << "the program still has its reserve";
}
