// SPDX-License-Identifier: MIT
#include "engine/savedscan/SavedScanReader.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

namespace {

enum class Field {
    Other,
    Name,
    ASize,
    DSize,
    Dev,
    Ino,
    NLink,
    HardLink,
    ReadError,
    NotReg,
    Excluded
};

Field FieldOfKey(std::string_view key) {
    static const struct {
        std::string_view key;
        Field field;
    } kFields[] = {
        {"name", Field::Name},      {"asize", Field::ASize},
        {"dsize", Field::DSize},    {"dev", Field::Dev},
        {"ino", Field::Ino},        {"nlink", Field::NLink},
        {"hlnkc", Field::HardLink}, {"read_error", Field::ReadError},
        {"notreg", Field::NotReg},  {"excluded", Field::Excluded},
    };
    for (const auto& f : kFields) {
        if (f.key == key) {
            return f.field;
        }
    }
    return Field::Other;
}

// A JSON number as an unsigned 64-bit whole number; what is wrong with it otherwise.
const char* ParseCount(const char* s, std::size_t n, std::uint64_t* pValue) {
    if (n > 0 && s[0] == '-') {
        // JSON's -0 is 0, and a writer that prints a signed zero means nothing else by it.
        if (n != 2 || s[1] != '0') {
            return "is negative";
        }
        *pValue = 0;
        return nullptr;
    }
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9') {
            return "is not a whole number";
        }
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        if (v > (UINT64_MAX - d) / 10) {
            return "is larger than 18446744073709551615";
        }
        v = v * 10 + d;
    }
    *pValue = v;
    return nullptr;
}

// The SAX handler: checks the document's shape as it streams and hands the entries on.
class CHandler {
public:
    CHandler(CSavedScanInput& in, CSavedScanSink& sink) : m_in(in), m_sink(sink) {}

    bool Null() { return Scalar("null"); }
    bool Bool(bool b) {
        if (m_nSkip > 0) {
            return true;
        }
        if (m_state == State::InfoValue) {
            bool* p = m_field == Field::HardLink    ? &m_entry.bHardLink
                      : m_field == Field::ReadError ? &m_entry.bReadError
                      : m_field == Field::NotReg    ? &m_entry.bNotReg
                                                    : nullptr;
            if (p == nullptr && m_field != Field::Other) {
                return FieldTypeError();
            }
            if (p) {
                *p = b;
            }
            m_state = State::Info;
            return true;
        }
        return Scalar("true or false");
    }
    // Numbers all arrive as their text (kParseNumbersAsStringsFlag), so that the range is ours
    // to check and nothing is rounded through a double.
    bool Int(int) { return true; }
    bool Uint(unsigned) { return true; }
    bool Int64(std::int64_t) { return true; }
    bool Uint64(std::uint64_t) { return true; }
    bool Double(double) { return true; }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        if (m_nSkip > 0) {
            return true;
        }
        if (m_state == State::MetaValue) {
            return EndMetaValue();
        }
        if (m_state == State::Major || m_state == State::Minor) {
            std::uint64_t v = 0;
            if (ParseCount(s, n, &v) != nullptr || v > 10000) {
                return Fail("the format version is not a number from 0 to 10000");
            }
            if (m_state == State::Major) {
                if (v != 1) {
                    return Fail("format version " + std::to_string(v) + " is not 1.x");
                }
                m_header.nMajor = v;
                m_state = State::Minor;
            } else {
                m_header.nMinor = v;
                m_state = State::Meta;
            }
            return true;
        }
        if (m_state != State::InfoValue) {
            return Scalar("a number");
        }
        std::uint64_t* p = nullptr;
        switch (m_field) {
            case Field::ASize:
                p = &m_entry.asize;
                break;
            case Field::DSize:
                p = &m_entry.dsize;
                break;
            case Field::Dev:
                p = &m_entry.dev;
                break;
            case Field::Ino:
                p = &m_entry.ino;
                break;
            case Field::NLink:
                p = &m_entry.nlink;
                break;
            case Field::Other:
                break;
            default:
                return FieldTypeError();
        }
        m_state = State::Info;
        if (p == nullptr) {
            return true;
        }
        if (const char* why = ParseCount(s, n, p)) {
            return Fail("\"" + m_key + "\" " + why);
        }
        return true;
    }
    bool String(const char* s, rapidjson::SizeType n, bool) {
        if (m_nSkip > 0) {
            return true;
        }
        if (m_state == State::MetaValue) {
            if (m_key == "progname") {
                m_header.progname.assign(s, n);
            } else if (m_key == "progver") {
                m_header.progver.assign(s, n);
            }
            return EndMetaValue();
        }
        if (m_state != State::InfoValue) {
            return Scalar("a string");
        }
        m_state = State::Info;
        if (m_field == Field::Name) {
            // The root's name is a path, which only the input's bound limits.
            if (n > kSavedScanMaxNameBytes && !m_aDevs.empty()) {
                return Fail("a name longer than " + std::to_string(kSavedScanMaxNameBytes) +
                            " bytes");
            }
            m_entry.name.assign(s, n);
            m_bHaveName = true;
            return true;
        }
        if (m_field == Field::Excluded) {
            // Any reason at all marks an entry that was not scanned; an empty one reads as such.
            m_entry.excluded.assign(s, n);
            if (m_entry.excluded.empty()) {
                m_entry.excluded = "?";
            }
            return true;
        }
        return m_field == Field::Other ? true : FieldTypeError();
    }
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        if (m_nSkip > 0) {
            return true;
        }
        m_key.assign(s, n);
        if (m_state == State::MetaBody) {
            m_state = State::MetaValue;
            return true;
        }
        m_field = FieldOfKey(m_key);
        m_state = State::InfoValue;
        return true;
    }
    bool StartObject() {
        if (m_nSkip > 0 || IsSkipped()) {
            return Open();
        }
        if (m_state == State::InfoValue) {
            return FieldTypeError();
        }
        if (m_state == State::Meta) {
            m_state = State::MetaBody;
            return true;
        }
        if (m_state == State::DirInfo || m_state == State::DirItems) {
            m_bInfoOfDir = m_state == State::DirInfo;
            m_entry = SavedEntry{};
            m_entry.dev = m_aDevs.empty() ? 0 : m_aDevs.back();
            m_bHaveName = false;
            m_state = State::Info;
            return true;
        }
        return Unexpected("an object");
    }
    bool EndObject(rapidjson::SizeType) {
        if (m_nSkip > 0) {
            return Close();
        }
        if (m_state == State::MetaBody) {
            m_state = State::RootDir;
            return m_sink.Header(m_header) || Stop();
        }
        if (m_state != State::Info) {
            return Unexpected("'}'");
        }
        return EndInfo();
    }
    bool StartArray() {
        if (m_nSkip > 0 || IsSkipped()) {
            return Open();
        }
        if (m_state == State::InfoValue) {
            return FieldTypeError();
        }
        if (m_state == State::Top) {
            m_state = State::Major;
            return true;
        }
        if (m_state == State::RootDir || m_state == State::DirItems) {
            m_state = State::DirInfo;
            return true;
        }
        return Unexpected("an array");
    }
    bool EndArray(rapidjson::SizeType) {
        if (m_nSkip > 0) {
            return Close();
        }
        if (m_state == State::DirItems) {
            m_aDevs.pop_back();
            m_state = m_aDevs.empty() ? State::AfterRoot : State::DirItems;
            return m_sink.EndDirectory() || Stop();
        }
        if (m_state == State::AfterRoot || m_state == State::Extra) {
            m_state = State::Done;
            return true;
        }
        if (m_state == State::DirInfo) {
            return Fail("a directory without its info object");
        }
        return Unexpected("']'");
    }

    const std::string& Error() const { return m_strError; }
    std::size_t ErrorOffset() const { return m_nErrorOffset; }
    bool Stopped() const { return m_bStopped; }
    bool Done() const { return m_state == State::Done; }

private:
    enum class State {
        Top,        // before the document's array
        Major,      // the format's major version
        Minor,      // its minor version
        Meta,       // the metadata object
        MetaBody,   // inside it: a key or its end
        MetaValue,  // the value of a metadata key
        RootDir,    // the root directory's array
        DirInfo,    // a directory's info object, first in its array
        Info,       // inside an info object: a key or its end
        InfoValue,  // the value of an info key
        DirItems,   // a directory's entries, or its end
        AfterRoot,  // the end of the document's array
        Extra,      // what later versions may put after the root directory, or that end
        Done,
    };

    // Whether the value that begins now is one nobody reads: metadata, an unknown field, or
    // an element after the root directory, as ncdu and gdu leave room for.
    bool IsSkipped() const {
        return m_state == State::MetaValue || IsExtra() ||
               (m_state == State::InfoValue && m_field == Field::Other);
    }
    bool IsExtra() const { return m_state == State::AfterRoot || m_state == State::Extra; }

    // An object or array nobody reads (metadata, unknown fields): skipped, nesting counted.
    bool Open() {
        if (m_nSkip == 0) {
            m_skipBack = m_state == State::MetaValue ? State::MetaBody
                         : IsExtra()                 ? State::Extra
                                                     : State::Info;
        }
        if (m_nSkip >= kSavedScanMaxSkipDepth) {
            return Fail("values nested deeper than " + std::to_string(kSavedScanMaxSkipDepth));
        }
        ++m_nSkip;
        return true;
    }
    bool Close() {
        if (--m_nSkip == 0) {
            m_state = m_skipBack;
        }
        return true;
    }
    bool EndMetaValue() {
        if (m_nSkip == 0) {
            m_state = State::MetaBody;
        }
        return true;
    }
    bool Scalar(const char* what) {
        if (m_nSkip > 0) {
            return true;
        }
        if (m_state == State::MetaValue) {
            return EndMetaValue();
        }
        if (IsExtra()) {
            m_state = State::Extra;
            return true;
        }
        if (m_state == State::InfoValue) {
            if (m_field != Field::Other) {
                return FieldTypeError();
            }
            m_state = State::Info;
            return true;
        }
        return Unexpected(what);
    }

    bool EndInfo() {
        if (!m_bHaveName) {
            return Fail("an entry without a name");
        }
        const std::string& n = m_entry.name;
        const bool bRoot = m_aDevs.empty();
        if (n.empty()) {
            return Fail("an empty name");
        }
        if (std::memchr(n.data(), 0, n.size()) != nullptr) {
            return Fail("a name holding a NUL byte");
        }
        // Below the root a name is one path component: it cannot climb out or hold a separator.
        if (!bRoot && n.find('/') != std::string::npos) {
            return Fail("a name holding \"/\"");
        }
        if (!bRoot && (n == "." || n == "..")) {
            return Fail("the name \"" + n + "\" for an entry");
        }
        if (m_bInfoOfDir) {
            m_aDevs.push_back(m_entry.dev);
            m_state = State::DirItems;
            return m_sink.Directory(m_entry) || Stop();
        }
        m_state = State::DirItems;
        return m_sink.File(m_entry) || Stop();
    }

    bool FieldTypeError() {
        const char* type =
            m_field == Field::Name || m_field == Field::Excluded ? "a string"
            : m_field == Field::HardLink || m_field == Field::ReadError || m_field == Field::NotReg
                ? "true or false"
                : "a number";
        return Fail("\"" + m_key + "\" is not " + type);
    }
    bool Unexpected(const char* what) {
        static const char* const kExpected[] = {
            "the document's array",    "the format's major version",
            "its minor version",       "the metadata object",
            "a metadata key",          "a metadata value",
            "the root directory",      "a directory's info object",
            "a key of an info object", "a value",
            "an entry or ']'",         "']' ending the document",
            "']' ending the document", "the end of the data",
        };
        return Fail(std::string(what) + " where " + kExpected[static_cast<int>(m_state)] +
                    " belongs");
    }
    bool Fail(std::string why) {
        m_strError = std::move(why);
        m_nErrorOffset = m_in.Tell();
        return false;
    }
    bool Stop() {
        m_bStopped = true;
        return false;
    }

    CSavedScanInput& m_in;
    CSavedScanSink& m_sink;
    State m_state = State::Top;
    State m_skipBack = State::Info;
    int m_nSkip = 0;
    Field m_field = Field::Other;
    std::string m_key;
    SavedEntry m_entry;
    bool m_bHaveName = false;
    bool m_bInfoOfDir = false;
    std::vector<std::uint64_t> m_aDevs;  // one per open directory: the dev its entries inherit
    SavedScanHeader m_header;
    std::string m_strError;
    std::size_t m_nErrorOffset = 0;
    bool m_bStopped = false;
};

// The reader's own buffer (the string or number being read, the nesting) grows through this,
// which tells a failed growth as every other allocation tells it: RapidJSON's default hands
// the null pointer on and writes through it.
class CCheckedAllocator {
public:
    [[maybe_unused]] static constexpr bool kNeedFree = true;  // RapidJSON asks for it
    void* Malloc(std::size_t size) { return size == 0 ? nullptr : Checked(std::malloc(size)); }
    void* Realloc(void* p, std::size_t, std::size_t size) {
        if (size == 0) {
            std::free(p);
            return nullptr;
        }
        return Checked(std::realloc(p, size));
    }
    static void Free(void* p) { std::free(p); }

private:
    static void* Checked(void* p) {
        if (p == nullptr) {
            throw std::bad_alloc();
        }
        return p;
    }
};

// Why a reading that did not end well failed, and at which offset. A file that could not be
// read or decompressed whole says so first: what came of it may be garbage. Then the handler's
// verdict on what it read, the input's refusal of a value when the reader got that far, and
// RapidJSON's own.
std::string WhyItFailed(const CSavedScanInput& in, const CHandler& handler,
                        const rapidjson::ParseResult& ok, std::size_t* pOffset) {
    *pOffset = ok.IsError() ? ok.Offset() : in.Tell();
    const bool bInputRefused = in.ErrorOffset() != CSavedScanInput::kNoOffset;
    if (!in.Error().empty() && !bInputRefused) {
        return in.Error();
    }
    if (!handler.Error().empty()) {
        *pOffset = handler.ErrorOffset();
        return handler.Error();
    }
    if (in.AtEnd() && bInputRefused) {
        *pOffset = in.ErrorOffset();
        return in.Error();
    }
    if (ok && handler.Done()) {
        return "data after the end of the scan";
    }
    if (in.AtEnd() && *pOffset >= in.Tell()) {
        return "the data ends early (the file is cut short)";
    }
    if (ok.Code() == rapidjson::kParseErrorStringMissQuotationMark ||
        ok.Code() == rapidjson::kParseErrorStringEscapeInvalid) {
        return "a control byte or NUL inside a string, or a string not closed";
    }
    return rapidjson::GetParseError_En(ok.Code());
}

}  // namespace

SavedScanResult ReadSavedScan(CSavedScanInput& in, CSavedScanSink& sink, std::string* pError) {
    CHandler handler(in, sink);
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, CCheckedAllocator> reader;
    // Iterative: nesting costs heap, never the call stack. No encoding validation: a name is
    // the bytes the file system held, which need not be UTF-8.
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag |
                                rapidjson::kParseNumbersAsStringsFlag |
                                rapidjson::kParseStopWhenDoneFlag;
    rapidjson::ParseResult ok;
    try {
        ok = reader.Parse<kFlags>(in, handler);
    } catch (const std::bad_alloc&) {
        // The reader's buffer or the sink's report: either way the scan cannot be read whole.
        *pError = "at byte " + std::to_string(in.Tell()) +
                  ": the scan needs more memory than this process may take";
        return SavedScanResult::Failed;
    }
    if (handler.Stopped()) {
        return SavedScanResult::Stopped;
    }
    if (ok && handler.Done()) {
        // Only blanks may follow the document.
        while (in.Peek() == ' ' || in.Peek() == '\n' || in.Peek() == '\r' || in.Peek() == '\t') {
            in.Take();
        }
        if (in.AtEnd() && in.Error().empty()) {
            return SavedScanResult::Ok;
        }
    }
    std::size_t offset = 0;
    const std::string why = WhyItFailed(in, handler, ok, &offset);
    *pError = "at byte " + std::to_string(offset) + ": " + why;
    if (in.Compressed()) {
        *pError += " (offset in the uncompressed data)";
    }
    return SavedScanResult::Failed;
}
