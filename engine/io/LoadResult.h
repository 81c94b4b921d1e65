#pragma once
// The codes of the loaders and writers built on the file layer (cDataManager, the image
// decoders, the crash-safe replacement): the same numbers as the file layer's eFileResult,
// with the loaders' meanings. 0 is success.
enum eLoadResult : int {
    LOAD_OK = 0,
    LOAD_NOT_OPENED = 2, // the file or entry did not open (the file layer logged why)
    LOAD_BAD_DATA = 3,   // empty file, bad signature or unrecognised format
    LOAD_FAILED = 4,     // decoder failure, missing target object, incomplete read or write
};
