/*
 * Moves whole files between disk or zip archive and memory as images, UTF-16 text or bit streams.
 * Image loads go through DecodeFile, which opens the path and lets a decoder pull bytes from it.
 * The other reads open the file, check its size against a limit, fetch one block with ReadBlock
 * and convert or hand over what arrived. Writes build the full byte block first, then pass it to
 * WriteFileBytes or ReplaceFile. Results are integer codes with 0 for success, and no function
 * here keeps state between calls.
 */
#include "engine/io/DataManager.h"

#include "engine/base/Format.h"
#include "engine/base/Log.h"

#include "engine/io/BitStream.h"
#include "engine/io/DataManager_local.h"
#include "engine/io/File.h"
#include "engine/io/FileReplace.h"
#include "engine/io/Image.h"
#include "engine/io/ImageDecode.h"
#include "engine/io/LoadResult.h"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// The decoders' byte source over an open cFile (loose file or zip entry).
class cFileSource final : public cImageSource {
public:
    explicit cFileSource(cFile* file) : m_file(file) {}
    // Items of one byte make the answer a byte count, so a decoder can see a short read at the end
    // of the file.
    size_t Read(void* buffer, size_t bytes) override { return cFile::Read(m_file, bytes, buffer, 1); }

private:
    // Borrowed: DecodeFile opens the file and must keep it open for as long as the decoder runs.
    cFile* m_file;
};

void Warn(const char16_t* format, const cString& path) {
    Log(eLogColor::Warning, u"cDataManager", format, path);
}

// The decoder is a plain function pointer, so all formats share the same opening and failure path.
// The full path is handed over only as a name; the bytes come through the source.
int DecodeFile(const cPath& path, cImage& image, int (*decoder)(cImageSource&, const cString&, cImage&, bool),
               bool deviceOrder) {
    cFile* file = nullptr;
    cFileGuard guard(file);
    if (!datamanager::OpenForReading(path, file)) {
        return LOAD_NOT_OPENED;
    }
    cFileSource source(file);
    return decoder(source, path.GetFull(), image, deviceOrder);
}

// Writes the whole block to a disk file; a zip path opened for writing leaves a handle that is
// neither, and then nothing is written. Answers false only for a short write.
bool WriteWhole(cFile* file, const void* bytes, size_t count) {
    // An empty block counts as fully written, and bytes may then be null, as an empty stream's
    // Data() can be.
    if (file->GetKind() != cFile::KIND_DISK || count == 0) {
        return true;
    }
    return cFile::Write(file, count, bytes, 1) == count;
}

// Writes the whole block to the path opened with "wb": LOAD_OK, LOAD_NOT_OPENED, FILE_BAD_MODE
// (3) for a path inside a zip archive, whose entries cannot be written, or LOAD_FAILED for a
// short write. The two warnings are the writer's log lines for the last two.
int WriteFileBytes(const cPath& path, const void* bytes, size_t count, const char16_t* inZipWarning,
                   const char16_t* shortWriteWarning) {
    cFile* file = nullptr;
    cFileGuard guard(file);
    const int opened = cFile::Open(file, path, u"wb");
    if (opened == FILE_BAD_MODE) {
        Warn(inZipWarning, path.GetFull());
        return FILE_BAD_MODE;
    }
    if (file == nullptr || opened != FILE_OK) {
        return LOAD_NOT_OPENED;
    }
    if (!WriteWhole(file, bytes, count)) {
        Warn(shortWriteWarning, path.GetFull());
        return LOAD_FAILED;
    }
    return LOAD_OK;
}

// The bytes FF FE, then the text's UTF-16LE units.
std::vector<uint8_t> EncodeTextFile(const cString& text) {
    // The text "A" becomes FF FE 41 00. Splitting each unit by hand keeps the file little-endian
    // whatever the machine's own byte order.
    const std::u16string& units = text.Text();
    std::vector<uint8_t> bytes(2 + 2 * units.size());
    bytes[0] = 0xFF;
    bytes[1] = 0xFE;
    for (size_t i = 0; i < units.size(); ++i) {
        bytes[2 + 2 * i] = static_cast<uint8_t>(units[i] & 0xFF);
        bytes[3 + 2 * i] = static_cast<uint8_t>(units[i] >> 8);
    }
    return bytes;
}

// Gives DecodePvr the signature DecodeFile expects. The ignored last argument is the channel
// order, which has no meaning for PVR data here.
int PvrDecoder(cImageSource& source, const cString& name, cImage& image, bool) {
    return DecodePvr(source, name, image);
}

} // namespace

// Passes false for the device order, as LoadJPEG does; LoadImage passes true for the same
// decoders, so the two routes must not be swapped freely.
int cDataManager::LoadPNG(const cPath& path, cImage& image) {
    return DecodeFile(path, image, DecodePng, false);
}

int cDataManager::LoadJPEG(cImage& image, const cPath& path) {
    return DecodeFile(path, image, DecodeJpeg, false);
}

int cDataManager::LoadPVR(const cPath& path, cImage& image) {
    return DecodeFile(path, image, PvrDecoder, false);
}

int cDataManager::LoadImage(cImage* image, const cPath& path) {
    if (!image) {
        return LOAD_FAILED;
    }
    // The decoders deliver B, G, R, A themselves: the red/blue swap and the 24-to-32-bit
    // expansion happen inside the libraries' own output pass. PVRTC levels have neither.
    const cString& extension = path.GetExtension();
    if (extension == u"png") {
        return DecodeFile(path, *image, DecodePng, true);
    }
    // Files with the extension "alpha" hold JPEG data as far as this loader is concerned.
    if (extension == u"jpg" || extension == u"alpha") {
        return DecodeFile(path, *image, DecodeJpeg, true);
    }
    if (extension == u"pvr") {
        return LoadPVR(path, *image);
    }
    // An unknown extension is refused before the file is opened, so a missing file with such a
    // name also gives LOAD_BAD_DATA.
    return LOAD_BAD_DATA;
}

int cDataManager::ReadTextFile(const cPath& path, cString* out) {
    eTextProblem problem = eTextProblem::None;
    int openError = 0;
    // -1 switches the size limit off; the detailed reason for a failure is dropped and only the
    // code is returned.
    return ReadTextFile(path, out, -1, problem, openError);
}

// Writes to out only on success, so a caller's earlier text survives every failure. The reason
// goes to problem, and openError is filled only when the open fails.
int cDataManager::ReadTextFile(const cPath& path, cString* out, int64_t maxBytes, eTextProblem& problem,
                               int& openError) {
    problem = eTextProblem::None;
    openError = 0;
    if (!out) {
        return LOAD_FAILED;
    }
    cFile* file = nullptr;
    cFileGuard guard(file);
    int64_t size = 0;
    if (!datamanager::OpenForReading(path, file)) {
        // Taken at once, because later library calls may overwrite errno.
        openError = errno;
        problem = eTextProblem::CannotOpen;
        return LOAD_NOT_OPENED;
    }
    size = cFile::GetSize(file);
    // At least the byte-order character itself must be there to be read.
    if (size < 2) {
        problem = eTextProblem::Empty;
        return LOAD_BAD_DATA;
    }
    // The limit covers the whole file including the two mark bytes: with maxBytes 10, four units
    // fit.
    if (maxBytes >= 0 && size > maxBytes) {
        problem = eTextProblem::TooLarge;
        return LOAD_BAD_DATA;
    }
    uint8_t mark[2] = {};
    // The mark is read as one item of two bytes, so a partial read gives 0 items and fails as
    // well. The branches below only name the likely encoding for the caller; none of them is
    // converted.
    if (cFile::Read(file, 1, mark, 2) != 1 || mark[0] != 0xFF || mark[1] != 0xFE) {
        uint8_t third = 0;
        if (mark[0] == 0xFE && mark[1] == 0xFF) {
            problem = eTextProblem::BigEndian;
        } else if (mark[0] == 0xEF && mark[1] == 0xBB && cFile::Read(file, 1, &third, 1) == 1 &&
                   third == 0xBF) {
            problem = eTextProblem::Utf8;
        } else {
            problem = eTextProblem::NoByteOrderMark;
        }
        return LOAD_BAD_DATA;
    }
    // Cannot wrap, since sizes below 2 have already been refused.
    const auto remaining = static_cast<size_t>(size - 2);
    size_t got = 0;
    const std::unique_ptr<uint8_t[]> bytes = datamanager::ReadBlock(file, remaining, got);
    if (!bytes) {
        problem = eTextProblem::NoMemory;
        return LOAD_FAILED;
    }
    cFile::Close(file);

    // Little-endian units; an odd last byte pairs with a zero high byte. The text ends at the
    // first U+0000.
    std::u16string text;
    // Rounds up for an odd last byte: 5 bytes need room for 3 units.
    text.reserve((got + 1) / 2);
    for (size_t i = 0; i < got; i += 2) {
        // The bytes 41 00 42 give U+0041 and then U+0042. The test on got keeps the last step from
        // reading past the block.
        const char16_t unit =
            static_cast<char16_t>(bytes[i] | (i + 1 < got ? static_cast<unsigned>(bytes[i + 1]) << 8 : 0u));
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    *out = cString(std::move(text));
    return 0;
}

int cDataManager::WriteTextFile(const cPath& path, const cString& text) {
    const std::vector<uint8_t> bytes = EncodeTextFile(text);
    return WriteFileBytes(path, bytes.data(), bytes.size(),
                          u"WriteTextFile: %s is inside a zip archive; not written",
                          u"WriteTextFile: %s not fully written");
}

int cDataManager::ReplaceTextFile(const cPath& path, const cString& text) {
    const std::vector<uint8_t> bytes = EncodeTextFile(text);
    return ReplaceFile(path, bytes.data(), bytes.size());
}

int cDataManager::ReadBinaryFile(const cPath& path, cBitStream* stream) {
    // UINT64_MAX stands for no limit, and it also silences the warning about an empty file in the
    // overload below.
    return ReadBinaryFile(path, stream, UINT64_MAX);
}

int cDataManager::ReadBinaryFile(const cPath& path, cBitStream* stream, uint64_t maxBytes) {
    if (!stream) {
        return LOAD_FAILED;
    }
    cFile* file = nullptr;
    cFileGuard guard(file);
    int64_t size = 0;
    // The 1 is the smallest size accepted, so an empty file comes back as LOAD_BAD_DATA.
    if (const int opened = datamanager::OpenWithSize(path, file, 1, size); opened != 0) {
        if (opened == LOAD_BAD_DATA && maxBytes != UINT64_MAX) {
            Warn(u"%s refused: it is empty", path.GetFull());
        }
        return opened;
    }
    if (static_cast<uint64_t>(size) > maxBytes) {
        // The sizes are turned into text first because they are 64-bit values, and the finished
        // message is logged through "%s".
        Log(eLogColor::Warning, u"cDataManager", u"%s",
            FormatString(u"%s refused: %s bytes, more than the %s a data file may have", path.GetFull(),
                         cString::FromUtf8(std::to_string(size)),
                         cString::FromUtf8(std::to_string(maxBytes))));
        return LOAD_BAD_DATA;
    }
    // A stream never holds more than kMaxBytes, so no more is read (an entry's size is only
    // what its archive claims).
    const size_t want = static_cast<uint64_t>(size) < cBitStream::kMaxBytes ? static_cast<size_t>(size)
                                                                            : cBitStream::kMaxBytes;
    size_t got = 0;
    const std::unique_ptr<uint8_t[]> bytes = datamanager::ReadBlock(file, want, got);
    if (!bytes) {
        return LOAD_FAILED;
    }
    cFile::Close(file);
    // SetData copies the bytes, so the block can be freed on return. Passing got rather than want
    // leaves out anything that could not be read.
    stream->SetData(bytes.get(), got);
    return 0;
}

int cDataManager::ReadWholeFile(const cPath& path, uint64_t maxBytes, std::unique_ptr<uint8_t[]>& block,
                                size_t& bytes) {
    cFile* file = nullptr;
    cFileGuard guard(file);
    int64_t size = 0;
    if (const int opened = datamanager::OpenWithSize(path, file, 1, size); opened != 0) {
        return opened;
    }
    // Unlike ReadBinaryFile, this answers LOAD_FAILED for a file over the limit and logs nothing.
    // There is no cBitStream::kMaxBytes cap either, so maxBytes alone bounds the allocation.
    if (static_cast<uint64_t>(size) > maxBytes) {
        return LOAD_FAILED;
    }
    // Returns before this point leave block and bytes as the caller passed them; a failed read
    // here leaves block null.
    block = datamanager::ReadBlock(file, static_cast<size_t>(size), bytes);
    if (!block) {
        return LOAD_FAILED;
    }
    cFile::Close(file);
    return 0;
}

int cDataManager::ReadUserBinaryFile(const cPath& path, cBitStream* stream, cString& problem) {
    problem = cString();
    if (!stream) {
        return LOAD_FAILED;
    }
    cFile* file = nullptr;
    cFileGuard guard(file);
    eFileTrust trust = eFileTrust::Own;
    if (cFile::OpenUserFile(file, path, trust) != FILE_OK) {
        // Saved before the description and the log call, which could change errno. A missing file
        // or folder is treated as normal: problem stays empty and nothing is logged, so the caller
        // can tell it from a real failure.
        const int error = errno;
        if (error != ENOENT && error != ENOTDIR) {
            problem = DescribeFileError(error);
            Log(eLogColor::Warning, u"cDataManager", u"%s not read: %s", path.GetFull(), problem);
        }
        return LOAD_NOT_OPENED;
    }
    // The trust result affects only the log; the file is read in the same way for each value.
    if (trust == eFileTrust::OtherOwner) {
        Warn(u"%s belongs to another user; read all the same", path.GetFull());
    } else if (trust == eFileTrust::OpenToOthers) {
        Warn(u"%s may be written by group or others; read all the same", path.GetFull());
    }
    const int64_t size = cFile::GetSize(file);
    // Checked before the cast to unsigned below, where a negative size would turn into a huge one.
    if (size <= 0) {
        problem = cString(u"it is empty");
        return LOAD_BAD_DATA;
    }
    const size_t want = static_cast<uint64_t>(size) < cBitStream::kMaxBytes ? static_cast<size_t>(size)
                                                                            : cBitStream::kMaxBytes;
    size_t got = 0;
    const std::unique_ptr<uint8_t[]> bytes = datamanager::ReadBlock(file, want, got);
    if (!bytes) {
        return LOAD_FAILED;
    }
    stream->SetData(bytes.get(), got);
    return 0;
}

int cDataManager::WriteBinaryFile(cBitStream* stream, const cPath& path) {
    if (!stream) {
        return LOAD_FAILED;
    }
    // SizeBytes never exceeds the bytes held, so the block passed on is fully readable. An empty
    // stream still opens the file but writes nothing and returns LOAD_OK.
    return WriteFileBytes(path, stream->Data(), stream->SizeBytes(),
                          u"WriteBinaryFile: %s is inside a zip archive; not written",
                          u"WriteBinaryFile: %s not fully written");
}

int cDataManager::ReplaceBinaryFile(cBitStream* stream, const cPath& path) {
    if (!stream) {
        return LOAD_FAILED;
    }
    return ReplaceFile(path, stream->Data(), stream->SizeBytes());
}
