#pragma once
#include <string>

// Advertising. A platform with an advertising service installs a derived controller in GAdsController
// before the system starts; this base shows nothing. Main thread only.
class CAdsController
{
public:
    CAdsController() = default;
    CAdsController(const CAdsController&) = delete;
    CAdsController& operator=(const CAdsController&) = delete;
    virtual ~CAdsController();

    virtual void Initialize() {}
    virtual void AddCommercialBanner() {}
    virtual void AddOurBanner() {}
    virtual void ShowMoreGames() {}
    // False: no advertisement was shown.
    virtual bool ShowFullScreenAd() { return false; }

    void OnGlobalMessage(const std::string& message, unsigned int value) {}
};

// Created by the system when no platform controller was installed; deleted by it.
extern CAdsController* GAdsController;
