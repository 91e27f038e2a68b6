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

// Writes a byte to `progress` after every finished save, so the parent can kill it a chosen number of
// saves in, whatever the machine's load does to the timing.
[[noreturn]] void SaveForever(CGameData& data, int trial, int progress)
{
    const char done = 1;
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
        if (::write(progress, &done, 1) != 1)
            ::_exit(1);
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

    // Each kill comes after 0, 1 or 2 finished saves of the child, then somewhere within one more save's
    // time (a save waits for the disk, so this machine decides how long that is).
    const auto timed = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(data.SaveProgress());
    const auto saveMicroseconds =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - timed).count() / 5;
    std::mt19937 random(20261213u);
    std::uniform_int_distribution<long> delayMicroseconds(0, std::min(20000L, 200 + long(saveMicroseconds)));
    std::uniform_int_distribution<int> savesBeforeKill(0, 2);
    int lastGeneration = 0;
    int changed = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int trial = 1; trial <= kTrials; ++trial)
    {
        SCOPED_TRACE("trial " + std::to_string(trial));
        int progress[2];
        ASSERT_EQ(::pipe(progress), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ::close(progress[0]);
            SaveForever(data, trial, progress[1]);
        }
        ::close(progress[1]);
        const int saves = savesBeforeKill(random);
        char byte = 0;
        for (int i = 0; i < saves; ++i)
            ASSERT_EQ(::read(progress[0], &byte, 1), 1) << "the child stopped saving";
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(progress[0]);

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
    // Kills must land while saves are going on, or the test proves nothing; two thirds of the trials wait
    // for a finished save, so far fewer changes than that means the children never saved.
    EXPECT_GE(changed, kTrials / 4);
    RecordProperty("trials_with_a_newer_save", changed);
    std::printf("%d kills, %d of them after at least one more save (a save takes %ld us)\n", kTrials, changed,
                long(saveMicroseconds));
}
