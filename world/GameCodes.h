#pragma once
// The numbered codes that world objects, the game object and the scenes exchange: game events,
// goal kinds, level states and game sound ids. The values are the numbers the game has always
// used (the events' codes are what the level's queue and the tutorial read, the sound ids index
// the game sound table). A new event, state or sound of a feature is added here, never as a bare
// number.

#include <cstdint>

// The code of a game event (object, code, argument), queued by the level and handled after the
// objects' step.
enum class eGameEvent : int32_t {
    BarrierRemoved = 1,
    BuildingFinished = 2,
    WorkerArrived = 3,
    HoverIn = 5,
    HoverOut = 6,
    GoalProgress = 7, // argument: the goal kind
    HelicopterArrived = 8,
    PersonSetsOut = 9, // a saved person sets out for the base
    BoatArrived = 10,  // at the seaport
    RefreshVehicleTargets = 11,
    MedicArrived = 12,
    HealedPersonSafe = 13, // a healed person reaches safety (a healed worker joins the crew)
};

// What a goal-progress event reports (its argument); a level goal of kind Any accepts every kind.
enum class eGoalKind : int32_t {
    Any = 0,
    Build = 1,   // built or repaired
    Save = 2,    // saved, cured or freed
    Collect = 3, // an item brought to the base
    Fire = 4,    // a fire put out
};

// The level's bonuses, each running 30 s once collected.
enum class eBonus : int32_t {
    Run = 1,   // "bonus_run": units move faster
    Food = 2,  // "bonus_food"
    Wood = 3,  // "bonus_wood"
    Money = 4, // "bonus_money"
    Helicopter = 5,
    Boat = 6,
};

// The level scene's state; 0 outside a level.
enum class eLevelState : int32_t {
    None = 0,
    Waiting = 1, // waiting to start
    Playing = 2,
    Finished = 3,
};

// The ids of the game sound table (PlaySound).
enum class eGameSound : uint32_t {
    WorkerIn = 0,
    WorkerOut = 1,
    Build = 2,
    ResIncome = 3,
    BarStone = 4,
    BarTree = 5,
    BarRoad = 6,
    Take = 7,
    Respawn = 8,
    StartGame = 9,
    HeliStart = 10,
    HeliStop = 11,
    ShipStart = 12,
    ShipStop = 13,
    TaskDone = 14,
    LevelSuccess = 15,
    Achieve = 16,
    Counter = 17,
    BonusStart = 18,
    BonusStop = 19,
    Salute00 = 20,
    Salute01 = 21,
    Salute02 = 22,
    Good = 23,
    Stew = 24,
    PeopleJoy = 25,
    Explosion00 = 26,
    Explosion01 = 27,
    Explosion02 = 28,
    Alarm = 29,
    Lighting = 30,
    Storm = 31,
    DoctorStart = 32,
    Tremble = 33,
    Meteor = 34,
    Alert = 35,
};
inline constexpr uint32_t kGameSoundCount = 36;
