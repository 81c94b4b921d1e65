#pragma once
// The text keys of the 23 tutorial lessons in the order of their chains, by which the tests name
// the lessons they see.

inline constexpr const char16_t* kLessonKeys[] = {
    u"TrainTakeFood",   u"TrainBarTree",     u"TrainSaveWorker", u"TrainBuildBurger",  u"TrainPanelTask",
    u"TrainLevelTime",  u"TrainBuildHouse",  u"TrainHospital",   u"TrainCureMan",      u"TrainFire",
    u"TrainGas",        u"TrainTunnelBuild", u"TrainNeedWood",   u"TrainAddWorker",    u"TrainRemoveWorker",
    u"TrainMaxWorkers", u"TrainPicture",     u"TrainBonusFood",  u"TrainBuildSeaport", u"TrainBoatWood",
    u"TrainFishing",    u"TrainTower",       u"TrainSavePeople"};
