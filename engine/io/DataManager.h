#pragma once
// cDataManager: the engine's whole-file loaders and savers. Each operation opens one cPath
// through the file layer (loose file or zip entry), moves the whole file in one piece, closes it
// on every road out and answers a result code:
//   0 success; 2 the file did not open (the file layer has logged why); 3 empty file, bad
//   signature or unrecognised format; 4 decoder failure or a missing target object.
// Images are decoded by extension (case-sensitive), text files are UTF-16LE beginning with the
// byte-order character, binary files are exactly a cBitStream's bytes; sound files are read
// whole for the sound layer (engine/sound/SoundLoader.h). Main thread only; nothing throws.

#include "engine/base/Path.h"
#include "engine/base/String.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class cBitStream;
class cImage;

class cDataManager {
public:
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
    // A data file (a level, scene or comic file) read as ReadBinaryFile, but an empty one, or one
    // larger than maxBytes (refused before anything is read), answers 3 with a warning that
    // names it.
    static int ReadBinaryFile(const cPath& path, cBitStream* stream, uint64_t maxBytes);
    // The bound of the data folder's level, scene and comic files: far above ours (a few
    // hundred kilobytes at most).
    static constexpr uint64_t kMaxSceneFileBytes = uint64_t{16} << 20;
    // A per-user binary file (profiles, counters, progress), read as the program wrote it
    // (cFile::OpenUserFile): 0; 2 not read, with why in problem ("it is a folder", "it is a
    // symbolic link, which is not followed"...; logged unless the file is simply not there, when
    // problem stays empty); 3 an empty file (problem "it is empty"); 4 a null stream. A file that
    // another user owns or that others may write is read all the same, with a warning: the next
    // save puts the program's own file in its place.
    static int ReadUserBinaryFile(const cPath& path, cBitStream* stream, cString& problem);
    // (size in bits + 7) / 8 bytes of the stream; a cleared stream makes an empty file. Null: 4.
    // Not opened: 2; a path inside a zip archive: 3, nothing written.
    static int WriteBinaryFile(cBitStream* stream, const cPath& path);

    // As WriteTextFile and WriteBinaryFile, but crash-safe (engine/io/FileReplace.h): the old
    // file stays whole until the new one is on disk. Disk files only (an archive path: 2).
    static int ReplaceTextFile(const cPath& path, const cString& text);
    static int ReplaceBinaryFile(cBitStream* stream, const cPath& path);

    // The whole file into a new block of `bytes` bytes, for loaders above this layer (the sound
    // layer's). Not opened: 2; empty: 3; more than maxBytes bytes (refused before reading) or no
    // memory for them: 4.
    static int ReadWholeFile(const cPath& path, uint64_t maxBytes, std::unique_ptr<uint8_t[]>& block,
                             size_t& bytes);
};
