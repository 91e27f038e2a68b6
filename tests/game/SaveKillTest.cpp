#include "tests/game/GameTestSupport.h"

#include "game/progress/ProgressFile.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// A child process saves the progress over and over and is killed with SIGKILL at a random moment, two
// hundred times. After every kill the file in the user folder must be a whole save, the old one or a
// newer one, never a mix or a torn one, and loading it must find nothing to set aside.
namespace
{
constexpr int kTrials = 200;
constexpr int kSavesPerChild = 10000;

// The generation a save was made in: every level's best score carries it.
int SaveGeneration(int trial, int save) { return trial * kSavesPerChild + save; }

[[noreturn]] void SaveForever(CGameData& data, int trial)
{
    for (int save = 1; save < kSavesPerChild; ++save)
    {
        const int generation = SaveGeneration(trial, save);
        for (SLevelEntry& level : data.GetLevelTable().GetLevels())
        {
            level.m_BestScore = generation;
            level.m_TimeStamp = generation;
        }
        data.m_SkipChances = unsigned(save % 11);
        data.SaveProgress();
    }
    ::_exit(0);
}
}

using SaveKill = GameDataTest;

TEST_F(SaveKill, AKilledSaveLeavesTheOldOrTheNewFileWhole)
{
    CGameData& data = Reload();
    for (SLevelEntry& level : data.GetLevelTable().GetLevels())
        level.m_BestScore = 0;
    ASSERT_TRUE(data.SaveProgress());

    // Kills spread over about three saves' time (a save waits for the disk, so this machine decides).
    const auto timed = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(data.SaveProgress());
    const auto saveMicroseconds =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - timed).count() / 5;
    std::mt19937 random(20261213u);
    std::uniform_int_distribution<long> delayMicroseconds(0, std::min(20000L, 1000 + 3 * long(saveMicroseconds)));
    int lastGeneration = 0;
    int changed = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int trial = 1; trial <= kTrials; ++trial)
    {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            SaveForever(data, trial);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        std::string bytes;
        ASSERT_EQ(CAtomicFile::Read(UserFile("profile1.dat"), bytes, CProgressFile::MaxFileSize),
                  CAtomicFile::EReadResult::Read);
        SProgressData save;
        std::string error;
        ASSERT_TRUE(CProgressFile::Decode(bytes, save, error)) << error;
        ASSERT_EQ(save.m_Levels.size(), 100u);
        const int generation = save.m_Levels[0].m_BestScore;
        for (const SLevelRecord& record : save.m_Levels)
            ASSERT_EQ(record.m_BestScore, generation) << "records of two saves mixed in one file";
        ASSERT_GE(generation, lastGeneration) << "an older save came back";
        changed += generation != lastGeneration;
        lastGeneration = generation;

        CGameData loaded(UserFolder());
        ASSERT_EQ(loaded.GetLevelTable().GetLevel(99).m_BestScore, generation);
        ASSERT_TRUE(UserFilesStartingWith("profile1.dat.corrupt").empty());
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << "bounded in time";
    }
    // Kills must land while saves are going on, or the test proves nothing.
    EXPECT_GE(changed, kTrials / 20);
    RecordProperty("trials_with_a_newer_save", changed);
    std::printf("%d kills, %d of them after at least one more save (a save takes %ld us)\n", kTrials, changed,
                long(saveMicroseconds));
}
