#pragma once
// The window functions between levels: "map", the buttons over the map of levels and the bank,
// "achieve", the bank and progress over the garden, and "finish", the results of a won level.
// The finish window counts up its numbers stage by stage (time, resources, buildings, people,
// fires, score), shows the medal once the time has counted, skips the counting on the first
// "close" and books the results on the next one: the bank becomes the score, the map raises the
// level's medal and opens the next level, and the game moves on to the finale comic, the garden
// or the map. "comics", over the comics scene: "next" turns the page, "skip" (or Escape) leaves
// for the map. Main thread only.

#include "app/BaseWF.h"

#include "engine/base/Animation.h"

namespace oxa {
class cProgressBarSysCtrl;
class cTextBoxSysCtrl;
} // namespace oxa
class cCupCtrl;

class cMapWF : public cBaseWF {
public:
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;

private:
    oxa::cCtrl* m_bank = nullptr;
};

class cFinishWF : public cBaseWF {
public:
    enum eMedal : int32_t { kBronze = 2, kSilver = 3, kGold = 4 };
    enum eStage : int32_t { kTime = 0, kResources, kBuildings, kPeople, kFires, kScore };

    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;

    // Gold when the seconds left are at least the limit times the float nearest 1/3 (compared
    // in double), silver above 0, else bronze.
    static int32_t GradeMedal(float timeLeft, float timeLimit);

    int32_t GetMedal() const { return m_medal; }
    int32_t GetStage() const { return m_stage; }
    int32_t GetScoreTarget() const { return m_score.to; }
    int32_t GetScoreNow() const { return m_score.current; }

protected:
    // The burst over the line of "vals" whose stage has just ended.
    virtual void Burst(int32_t line);

private:
    void Start();
    void Update(float dt);
    void Skip();
    void Book();
    bool HasPeople() const { return m_people.to != 0; }
    bool HasFires() const { return m_fires.to != 0; }
    // The "vals" line of a stage; -1 for a stage whose line is left out.
    int32_t LineOf(int32_t stage) const;

    oxa::cCtrl* m_vars = nullptr;
    oxa::cTextBoxSysCtrl* m_vals = nullptr;
    oxa::cCtrl* m_scoreText = nullptr;
    cCupCtrl* m_cup = nullptr;

    int32_t m_medal = kBronze;
    cTween m_time;
    cTweenOf<int32_t> m_resources;
    cTweenOf<int32_t> m_buildings;
    cTweenOf<int32_t> m_people;
    cTweenOf<int32_t> m_fires;
    cTweenOf<int32_t> m_score;
    cTween m_tick;
    int32_t m_stage = kTime;
};

class cComicsWF : public cBaseWF {
public:
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;
};

// "achieve": the bank and the share of bought items over the garden; "back" leads to the map.
class cAchieveWF : public cBaseWF {
public:
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;

private:
    void Refresh();

    oxa::cCtrl* m_bank = nullptr;
    oxa::cProgressBarSysCtrl* m_house = nullptr;
};

// Registers the three window functions with the game object.
void InstallMapWindowFunctions();
