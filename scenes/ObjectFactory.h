#pragma once
// The object factory of the object scenes: type mask to class. One table; a class joins it with
// the code that builds it, and until then its mask makes nothing.

#include "world/Object.h"

#include <cstdint>

// A new object of the class that the mask names (exactly one bit of a class in the table),
// owned by the caller, with owner as its scene; null for any other mask.
cObject* MakeObject(uint32_t typeMask, cObjectHost* owner);

// Bytes of the progress record that objects of the mask write (cPoint 5, cAchieve 4, others 0):
// what a reader skips when no object of the scene matches a record.
int ProgressRecordBytes(uint32_t typeMask);
