#include "scenes/ObjectFactory.h"

#include "world/Achieve.h"
#include "world/Back.h"
#include "world/Barrier.h"
#include "world/Boat.h"
#include "world/Build.h"
#include "world/Decor.h"
#include "world/FinishMan.h"
#include "world/Helicopter.h"
#include "world/Item.h"
#include "world/Medic.h"
#include "world/Person.h"
#include "world/Point.h"
#include "world/Road.h"
#include "world/Worker.h"

namespace {

template <typename T> cObject* Make(cObjectHost* owner) {
    return new T(owner);
}

struct FactoryRow {
    uint32_t mask;
    cObject* (*make)(cObjectHost* owner);
};

const FactoryRow kFactory[] = {
    {OBJ_ROAD, Make<cRoad>},
    {OBJ_DECOR, Make<cDecor>},
    {OBJ_ITEM, Make<cItem>},
    {OBJ_NODE, Make<cNode>},
    {OBJ_BACK, Make<cBack>},
    {OBJ_POINT, Make<cPoint>},
    {OBJ_DECOR_EX, Make<cDecorEx>},
    // The crew, the barriers and the buildings.
    {OBJ_WORKER, Make<cWorker>},
    {OBJ_BARRIER, Make<cBarrier>},
    {OBJ_BUILD, Make<cBuild>},
    {OBJ_BASE, Make<cBase>},
    {OBJ_BARRIER_DYN, Make<cBarrierDyn>},
    {OBJ_HELIPORT, Make<cHeliport>},
    {OBJ_SEAPORT, Make<cSeaport>},
    {OBJ_TUNNEL_BUILD, Make<cTunnelBuild>},
    {OBJ_HOSPITAL, Make<cHospital>},
    // The evacuees and the finish parade's walkers.
    {OBJ_PERSON, Make<cPerson>},
    {OBJ_FINISH_MAN, Make<cFinishMan>},
    // The hospital's medics and the injured.
    {OBJ_MEDIC, Make<cMedic>},
    {OBJ_MEDIC_ITEM, Make<cMedicItem>},
    // The boat, what it fetches and its way points.
    {OBJ_BOAT, Make<cBoat>},
    {OBJ_BOAT_ITEM, Make<cBoatItem>},
    {OBJ_BOAT_NODE, Make<cBoatNode>},
    // The garden's items.
    {OBJ_ACHIEVE, Make<cAchieve>},
    // The helicopter and what it fetches.
    {OBJ_HELICOPTER, Make<cHelicopter>},
    {OBJ_HELICOPTER_ITEM, Make<cHelicopterItem>},
};

} // namespace

cObject* MakeObject(uint32_t typeMask, cObjectHost* owner) {
    for (const FactoryRow& row : kFactory) {
        if (row.mask == typeMask)
            return row.make(owner);
    }
    return nullptr;
}

int ProgressRecordBytes(uint32_t typeMask) {
    switch (typeMask) {
        case OBJ_POINT:
            return 5; // medal state u32, selected u8
        case OBJ_ACHIEVE:
            return 4; // purchase state u32
        default:
            return 0;
    }
}
