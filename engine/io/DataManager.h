#pragma once
// cDataManager: the engine's whole-file loaders and savers. Each operation opens one cPath
// through the file layer (loose file or zip entry), moves the whole file in one piece, closes it
// on every road out and answers a result code:
//   0 success; 2 the file did not open (the file layer has logged why); 3 empty file, bad
//   signature or unrecognised format; 4 decoder failure or a missing target object.
// Images are decoded by extension (case-sensitive), text files are UTF-16LE beginning with the
// byte-order character, binary files are exactly a cBitStream's bytes, sounds go to the audio
// library from memory. Main thread only; nothing throws.

#include "engine/base/Path.h"
#include "engine/base/String.h"

#include <cstdint>
#include <memory>

class cBitStream;
class cImage;

class cDataManager {
public:
    // Filled by ReadSoundBuffer: the sample handle comes back; maxPlaybacks goes in (0 counts as
    // 1, anything above 19 as 20).
    struct SampleRecord {
        uint32_t handle = 0;
        int32_t maxPlaybacks = 0;
    };
    // Filled by ReadStreamBuffer: the stream handle and the whole file it plays from. The block
    // must outlive the stream; whoever takes it over frees it after freeing the stream.
    struct StreamRecord {
        uint32_t handle = 0;
        std::unique_ptr<uint8_t[]> memory;
        uint32_t memorySize = 0;
    };

    // "png" LoadPNG, "jpg" or "alpha" LoadJPEG, "pvr" LoadPVR, anything else (also "PNG") 3.
    // On success level 0 is turned into the device's B, G, R, A order and a 24-bit image into
    // 32-bit RGBA (format 7). A null image: 4; a picture past the image size limit (the
    // device's largest texture, engine/io/ImageDecode.h): 4 with a warning, nothing decoded.
    static int LoadImage(cImage* image, const cPath& path);
    // Decoded as the file stores it (R, G, B[, A]); see cImage and engine/io/ImageDecode.h.
    static int LoadPNG(const cPath& path, cImage& image);
    static int LoadJPEG(cImage& image, const cPath& path);
    static int LoadPVR(const cPath& path, cImage& image);

    // The text after the byte-order character, up to its first U+0000; an odd last byte becomes
    // a unit with a zero high byte. No byte-order character (or an empty file): 3. Null out: 4.
    static int ReadTextFile(const cPath& path, cString* out);
    // Why ReadTextFile refused a file, for callers that say so.
    enum class eTextProblem {
        None,
        CannotOpen,      // openError holds the errno the open left (DescribeFileError)
        Empty,           // fewer than the two bytes of the byte-order character
        NoByteOrderMark, // none at all (and not one of the two below)
        BigEndian,       // FE FF: UTF-16 of the other byte order
        Utf8,            // EF BB BF: UTF-8 with its signature
        TooLarge,        // more than the bound the caller gave
        NoMemory,
    };
    // ReadTextFile with a bound: a file of more than maxBytes bytes (byte-order character
    // included) is refused with 3 before anything is read; maxBytes < 0 sets no bound.
    static int ReadTextFile(const cPath& path, cString* out, int64_t maxBytes, eTextProblem& problem,
                            int& openError);
    // The bytes FF FE, then the text's UTF-16LE units. Not opened: 2; a path inside a zip
    // archive: 3 (bad open mode), nothing written.
    static int WriteTextFile(const cPath& path, const cString& text);
    // The whole file into the stream (SetData). Empty file: 3. Null stream: 4.
    static int ReadBinaryFile(const cPath& path, cBitStream* stream);
    // (size in bits + 7) / 8 bytes of the stream; a cleared stream makes an empty file. Null: 4.
    // Not opened: 2; a path inside a zip archive: 3, nothing written.
    static int WriteBinaryFile(cBitStream* stream, const cPath& path);

    // As WriteTextFile and WriteBinaryFile, but crash-safe (engine/io/FileReplace.h): the old
    // file stays whole until the new one is on disk. Disk files only (an archive path: 2).
    static int ReplaceTextFile(const cPath& path, const cString& text);
    static int ReplaceBinaryFile(cBitStream* stream, const cPath& path);

    // Sound loaders (engine/io/DataManagerSound.cpp): the whole file handed to the audio library
    // from memory. Null record: 4; library refused the data: 4 with a log line.
    static int ReadSoundBuffer(SampleRecord* record, const cPath& path);
    static int ReadStreamBuffer(StreamRecord* record, const cPath& path);
};
