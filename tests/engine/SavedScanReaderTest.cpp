// The saved-scan reader on files made by hand: every kind of bad file gets its reason and the
// byte offset, nothing hostile (deep nesting, huge numbers, NUL in a name) gets further, and
// the fields a good file holds arrive as they were written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "ScanFixture.h"
#include "engine/SavedScanInput.h"
#include "engine/SavedScanReader.h"

namespace {

// Every event, one text each, so a test compares the whole stream at once.
class CCollector : public CSavedScanSink {
public:
    // Returns true like the other callbacks here, so a read through this sink runs until the file
    // ends or proves bad. CStopper further down shows what a false does.
    bool Header(const SavedScanHeader& h) override {
        events.push_back("header " + h.progname + " " + h.progver + " " + std::to_string(h.nMajor) +
                         "." + std::to_string(h.nMinor));
        return true;
    }
    bool Directory(const SavedEntry& e) override {
        events.push_back("dir " + Describe(e));
        return true;
    }
    bool File(const SavedEntry& e) override {
        events.push_back("file " + Describe(e));
        return true;
    }
    bool EndDirectory() override {
        events.push_back("end");
        return true;
    }
    // The five numbers are written for each entry, so a field absent from the file shows up as 0,
    // while flags and the excluded reason appear only when set. A file with asize 3, ino 5, nlink
    // 2 and a hard-link mark in a directory on device 7 gives "h a3 d0 dev7 i5 n2 hlnkc".
    static std::string Describe(const SavedEntry& e) {
        std::string s = e.name + " a" + std::to_string(e.asize) + " d" + std::to_string(e.dsize) +
                        " dev" + std::to_string(e.dev) + " i" + std::to_string(e.ino) + " n" +
                        std::to_string(e.nlink);
        if (e.bHardLink) {
            s += " hlnkc";
        }
        if (e.bReadError) {
            s += " err";
        }
        if (e.bNotReg) {
            s += " notreg";
        }
        if (!e.excluded.empty()) {
            s += " excluded=" + e.excluded;
        }
        return s;
    }
    std::vector<std::string> events;
};

// The events are kept on failure too: they are those delivered before the reader gave up.
struct ReadResult {
    SavedScanResult result;
    std::string error;
    std::vector<std::string> events;
};

// A file that will not open never reaches the reader. Its message gets the prefix "open: ", so a
// test can tell it from a reader's message, and the result stays at the Failed it was set to at
// the start.
ReadResult ReadFile(const std::string& path) {
    CSavedScanInput in;
    ReadResult r{SavedScanResult::Failed, "", {}};
    if (!in.Open(path)) {
        r.error = "open: " + in.Error();
        return r;
    }
    CCollector sink;
    r.result = ReadSavedScan(in, sink, &r.error);
    r.events = sink.events;
    return r;
}

ReadResult ReadText(const std::string& text) {
    CScratchDir dir;
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before ReadFile opens it; a named stream would still hold unwritten bytes.
    std::ofstream(dir.At("scan.json"), std::ios::binary) << text;
    return ReadFile(dir.At("scan.json"));
}

// Mode "ab" appends a further gzip member to an existing file instead of replacing it. The
// function returns void because the ASSERT macros need that; a failed one leaves only this helper,
// and the calling test runs on.
void WriteGzip(const std::string& path, const std::string& text, const char* mode = "wb") {
    gzFile f = gzopen(path.c_str(), mode);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(gzwrite(f, text.data(), static_cast<unsigned>(text.size())),
              static_cast<int>(text.size()));
    // Closing writes out what zlib still buffers and the member's trailer, so a write that fails
    // late is seen only here.
    ASSERT_EQ(gzclose(f), Z_OK);
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

// Exactly 56 bytes long, and the offsets expected below are counted with it: the byte after it is
// number 56, where the root directory's "[" belongs. Changing even the version text shifts the
// offset of each case built on it.
const std::string kHead = R"([1,2,{"progname":"ncdu","progver":"1.18","timestamp":1},)";

// Offsets count from 0 in the whole text. For a wrong value the offset is the byte just past it:
// with "asize":-5 the digits are bytes 91 and 92, and the message says 93. For a bracket or brace
// in the wrong place it is that character itself, as in the empty directory "[]", whose "]" is
// byte 72.
TEST(SavedScanReader, RefusesEveryBadFileWithItsReasonAndOffset) {
    struct Case {
        std::string text;
        std::string error;  // the whole message: offset and reason
    };
    // The nesting offsets follow from the bound of 4096. The root's opening takes the text to byte
    // 71 and each nested directory adds 14 bytes, so the root and 4095 more fit, and the next "["
    // is at 71 + 4095 * 14 = 57401. Skipped values have their own count: after 10 bytes of head,
    // 4096 brackets pass and the one at byte 4106 is refused. With "uid" the objects start at byte
    // 76 and take 5 bytes each: 76 + 4096 * 5 = 20556.
    const std::vector<Case> cases = {
        {"", "at byte 0: the data ends early (the file is cut short)"},
        {"hello", "at byte 0: Invalid value."},
        {"{}", "at byte 0: an object where the document's array belongs"},
        {"[2,0,{},[{\"name\":\"/r\"}]]", "at byte 2: format version 2 is not 1.x"},
        {"[1,2,[{\"name\":\"/r\"}]]", "at byte 5: an array where the metadata object belongs"},
        {kHead + "{\"name\":\"/r\"}]", "at byte 56: an object where the root directory belongs"},
        {kHead + "[{\"name\":\"/r\"},{\"name\":\"a\",\"asize\":5",
         "at byte 92: the data ends early (the file is cut short)"},
        {kHead + "[{\"name\":\"/r\"},{\"name\":\"a\",\"asize\":-5}]]",
         "at byte 93: \"asize\" is negative"},
        {kHead + "[{\"name\":\"/r\"},{\"name\":\"a\",\"dsize\":18446744073709551616}]]",
         "at byte 111: \"dsize\" is larger than 18446744073709551615"},
        {kHead + "[{\"name\":\"/r\"},{\"name\":\"a\",\"asize\":1.5}]]",
         "at byte 94: \"asize\" is not a whole number"},
        {kHead + "[{\"name\":\"/r\"},{\"name\":\"a\",\"ino\":1e3}]]",
         "at byte 92: \"ino\" is not a whole number"},
        {kHead + "[{\"name\":\"/r\"},{\"name\":\"a\",\"asize\":\"5\"}]]",
         "at byte 94: \"asize\" is not a number"},
        {kHead + "[{\"name\":\"/r\"},{\"name\":true}]]", "at byte 83: \"name\" is not a string"},
        {kHead + "[{\"name\":\"/r\"},{\"name\":\"a\",\"hlnkc\":1}]]",
         "at byte 92: \"hlnkc\" is not true or false"},
        {kHead + "[{\"name\":\"/r\"},{\"name\":\"a\\u0000b\"}]]",
         "at byte 89: a name holding a NUL byte"},
        {kHead + "[{\"name\":\"/r\"},{\"name\":\"../etc\"}]]", "at byte 87: a name holding \"/\""},
        {kHead + "[{\"name\":\"/r\"},{\"name\":\"..\"}]]",
         "at byte 83: the name \"..\" for an entry"},
        {kHead + "[{\"name\":\"/r\"},{\"asize\":1}]]", "at byte 81: an entry without a name"},
        {kHead + "[{\"name\":\"\"}]]", "at byte 67: an empty name"},
        {kHead + "[{\"name\":\"/r\"},{\"name\":\"a\nb\"}]]",
         "at byte 81: a control byte or NUL inside a string, or a string not closed"},
        {kHead + "[{\"name\":\"/r\"},[]]]", "at byte 72: a directory without its info object"},
        {kHead + "[{\"name\":\"/r\"}]] x", "at byte 73: data after the end of the scan"},
        {kHead + "[{\"name\":\"/r\"}],7]",
         "at byte 73: a number where ']' ending the document belongs"},
        {kHead + "[{\"name\":\"/r\"},{\"name\":\"\\ud800\"}]]",
         "at byte 80: The surrogate pair in string is invalid."},
        // Hostile nesting stops at the bound, long before any stack or memory would suffer.
        {kHead + "[{\"name\":\"/r\"}," + Repeat("[{\"name\":\"d\"},", 5000) + "]]",
         "at byte 57401: directories nested deeper than 4096"},
        {"[1,2,{\"x\":" + Repeat("[", 1000000), "at byte 4106: values nested deeper than 4096"},
        {kHead + "[{\"name\":\"/r\",\"uid\":" + Repeat("{\"a\":", 1000000),
         "at byte 20556: values nested deeper than 4096"},
        {Repeat("[", 1000000), "at byte 1: an array where the format's major version belongs"},
    };
    for (const Case& c : cases) {
        ReadResult r = ReadText(c.text);
        // Only the first 120 characters go into the message, as some of the texts are a million
        // brackets or more.
        EXPECT_EQ(r.result, SavedScanResult::Failed) << c.text.substr(0, 120);
        EXPECT_EQ(r.error, c.error) << c.text.substr(0, 120);
    }
}

// The unknown fields hold nested arrays and objects, so skipping one means passing over its whole
// value. An "mtime" of 1.5e9 is no error, though the same form in "asize" would be.
TEST(SavedScanReader, DeliversEveryFieldAndSkipsWhatItDoesNotKnow) {
    // Names are bytes: invalid UTF-8 as it is, escapes decoded; dev passes to the entries.
    const std::string text =
        R"([1,2,{"progname":"gdu","progver":"5.22","extra":[1,{"deep":[null]}]},)"
        "\n[{\"name\":\"/r/\",\"asize\":4096,\"dsize\":4096,\"dev\":7,\"mtime\":1.5e9},\n"
        "{\"name\":\"big\",\"asize\":18446744073709551615,\"dsize\":0},\n"
        "{\"name\":\"\xff\xfe\\n\\u00e9\",\"asize\":1,\"uid\":{\"x\":[1,2,{\"y\":true}]}},\n"
        "[{\"name\":\"m\",\"dev\":9,\"excluded\":\"othfs\"}],\n"
        "[{\"name\":\"sub\",\"read_error\":true},\n"
        "{\"name\":\"h\",\"asize\":3,\"ino\":5,\"hlnkc\":true,\"nlink\":2,\"notreg\":false},\n"
        "{\"name\":\"l\",\"notreg\":true,\"future\":null}]]]  \n";
    ReadResult r = ReadText(text);
    ASSERT_EQ(r.result, SavedScanResult::Ok) << r.error;
    // Device 9 belongs to "m" alone: "sub" comes after it but takes 7 from the root, and so do the
    // files inside "sub". A flag given as false, like "notreg" on "h", reads the same as one left
    // out. The root keeps the trailing slash of its name, which an entry's name could not hold.
    const std::vector<std::string> expected = {
        "header gdu 5.22 1.2",
        "dir /r/ a4096 d4096 dev7 i0 n0",
        "file big a18446744073709551615 d0 dev7 i0 n0",
        "file \xff\xfe\n\xc3\xa9 a1 d0 dev7 i0 n0",
        "dir m a0 d0 dev9 i0 n0 excluded=othfs",
        "end",
        "dir sub a0 d0 dev7 i0 n0 err",
        "file h a3 d0 dev7 i5 n2 hlnkc",
        "file l a0 d0 dev7 i0 n0 notreg",
        "end",
        "end",
    };
    // Comparing the whole list also checks that each directory has its "end" in the right place,
    // including the excluded "m", which holds no entries.
    EXPECT_EQ(r.events, expected);
}

TEST(SavedScanReader, ReadsGzipAndTellsItsFaults) {
    CScratchDir dir;
    const std::string text = kHead + "[{\"name\":\"/r\"},{\"name\":\"a\",\"asize\":5}]]";
    WriteGzip(dir.At("good.gz"), text);
    ReadResult good = ReadFile(dir.At("good.gz"));
    ASSERT_EQ(good.result, SavedScanResult::Ok) << good.error;
    // The header, the root, the file and the root's end.
    EXPECT_EQ(good.events.size(), 4u);

    // Two gzip members read as one stream, as gzip itself reads them.
    WriteGzip(dir.At("two.gz"), text.substr(0, 40));
    // The cut after byte 40 falls inside the metadata object, so neither member is a document by
    // itself. A reader that stopped at the first member's end would report data that ends early.
    WriteGzip(dir.At("two.gz"), text.substr(40), "ab");
    ReadResult two = ReadFile(dir.At("two.gz"));
    EXPECT_EQ(two.result, SavedScanResult::Ok) << two.error;
    EXPECT_EQ(two.events, good.events);

    std::string bytes;
    {
        // The inner block closes the stream once the bytes are in memory; the two faulty files
        // below are made from them.
        std::ifstream f(dir.At("good.gz"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(f), {});
    }
    // A gzip member ends in an 8-byte trailer of checksum and length. Taking 12 bytes removes the
    // trailer and the last 4 bytes of the compressed data.
    std::ofstream(dir.At("cut.gz"), std::ios::binary) << bytes.substr(0, bytes.size() - 12);
    ReadResult cut = ReadFile(dir.At("cut.gz"));
    EXPECT_EQ(cut.result, SavedScanResult::Failed);
    EXPECT_NE(cut.error.find("the compressed data ends early (offset in the uncompressed data)"),
              std::string::npos)
        << cut.error;

    std::string damaged = bytes;
    // XOR with a nonzero value is certain to change each byte. The middle of the file is well past
    // the gzip header, so the file is still recognised as gzip and the fault lies in its data.
    damaged[damaged.size() / 2] ^= 0x55;
    damaged[damaged.size() / 2 + 1] ^= 0x55;
    std::ofstream(dir.At("bad.gz"), std::ios::binary) << damaged;
    ReadResult bad = ReadFile(dir.At("bad.gz"));
    EXPECT_EQ(bad.result, SavedScanResult::Failed);
    // Only the words common to the compression messages are looked for, since the exact fault
    // depends on how the changed bits happen to decode.
    EXPECT_NE(bad.error.find("the compressed data"), std::string::npos) << bad.error;
}

TEST(SavedScanReader, StopsWhenTheSinkSaysSo) {
    class CStopper : public CCollector {
    public:
        bool File(const SavedEntry& e) override {
            // The base class records the entry before the refusal, so "a" is in the list although
            // its callback returned false.
            CCollector::File(e);
            return false;
        }
    } sink;
    CScratchDir dir;
    std::ofstream(dir.At("s.json"))
        << kHead + "[{\"name\":\"/r\"},{\"name\":\"a\"},{\"name\":\"b\"}]]";
    CSavedScanInput in;
    ASSERT_TRUE(in.Open(dir.At("s.json")));
    std::string error;
    // A stop asked for by the sink has its own result, apart from Failed, so a caller can tell it
    // from a bad file.
    EXPECT_EQ(ReadSavedScan(in, sink, &error), SavedScanResult::Stopped);
    EXPECT_EQ(sink.events.size(), 3u);  // header, root, a: nothing after the stop
}

TEST(SavedScanReader, ADirectoryOrMissingFileCannotBeOpened) {
    CScratchDir dir;
    // The words after the prefix are the system's own texts for EISDIR and ENOENT.
    EXPECT_EQ(ReadFile(dir.Root()).error, "open: Is a directory");
    EXPECT_EQ(ReadFile(dir.At("none")).error, "open: No such file or directory");
}

}  // namespace
