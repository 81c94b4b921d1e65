#include "scenes/ObjectFactory.h"

#include "world/Back.h"
#include "world/Decor.h"
#include "world/Item.h"
#include "world/Road.h"

namespace {

template <typename T> cObject* Make(cObjectHost* owner) {
    return new T(owner);
}

struct FactoryRow {
    uint32_t mask;
    cObject* (*make)(cObjectHost* owner);
};

const FactoryRow kFactory[] = {
    {OBJ_ROAD, Make<cRoad>}, {OBJ_DECOR, Make<cDecor>}, {OBJ_ITEM, Make<cItem>},
    {OBJ_NODE, Make<cNode>}, {OBJ_BACK, Make<cBack>},   {OBJ_DECOR_EX, Make<cDecorEx>},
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
