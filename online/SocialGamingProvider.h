#pragma once
#include <sparsehash/dense_hash_map>

#include <string>

// A leaderboard as the provider last reported it.
struct SGPLeaderboard
{
    int m_NumEntries = 0;
    double m_Score = 0.0;
    double m_OtherScore = 0.0;
    int m_Rank = 0;
};

// Leaderboards, achievements, the service's overlay and web pages. A platform with a service installs
// a derived provider in GSocialGaming before the system starts; this base talks to no service: it
// reports that none is available and answers leaderboard requests with fixed values, so score screens
// work. Results reach the game as global messages on the next tick. Main thread only.
class CSocialGamingProvider
{
public:
    CSocialGamingProvider();
    CSocialGamingProvider(const CSocialGamingProvider&) = delete;
    CSocialGamingProvider& operator=(const CSocialGamingProvider&) = delete;
    virtual ~CSocialGamingProvider();

    virtual void Initialize() {}
    // False: no overlay to show.
    virtual bool ShowUI(const std::string& name) { return false; }
    virtual bool IsPlayerSignedIn() { return false; }
    virtual void PostLeaderboardResult(double score, const std::string& leaderboard, bool flag) {}
    virtual void CompleteAchievement(const std::string& achievement, const std::string& text) {}
    // Fills the record of `leaderboard` and sends "SGP_LeaderboardInfo".
    virtual void RequestLeaderboardInfo(const std::string& leaderboard);
    // Sends "SGP_OnUIActivated".
    virtual void OnUIActivated();
    // Resumes the paused system tick, then sends "SGP_OnUIDeactivated".
    virtual void OnUIDeactivated();
    virtual void OpenURL(const std::string& url) {}

    // The record of `name`; null before any request for it.
    SGPLeaderboard* GetLeaderboard(const std::string& name) const;

protected:
    google::dense_hash_map<std::string, SGPLeaderboard*> m_Leaderboards;
};

// Created by the system when no platform provider was installed; deleted by it.
extern CSocialGamingProvider* GSocialGaming;
