// SPDX-License-Identifier: MIT
// The saved-scan reader on files made by hand: every kind of bad file gets its reason and the
// byte offset, nothing hostile (deep nesting, huge numbers, NUL in a name) gets further, and
// the fields a good file holds arrive as they were written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zstd.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/savedscan/SavedScanInput.h"
#include "engine/savedscan/SavedScanReader.h"
#include "tests/support/Gzip.h"
#include "tests/support/ScanFixture.h"

namespace {

// Every event, one text each, so a test compares the whole stream at once.
class CCollector : public CSavedScanSink {
public:
    // Returning true tells the reader to go on. CStopper, further down, answers false from File,
    // and the reading then ends as Stopped rather than Failed.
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
    // An end carries no name, so a directory closed too early or too late shows up as an "end" at
    // the wrong place in the list.
    bool EndDirectory() override {
        events.push_back("end");
        return true;
    }
    // The name, both sizes, device, inode and link count are printed even when they are zero; the
    // flags and the exclusion follow only when set. A 3-byte entry "h" on device 7 with inode 5,
    // two links and the hard link mark gives "h a3 d0 dev7 i5 n2 hlnkc". The name goes in raw, so
    // bytes that are not UTF-8 are compared as they arrived.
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

struct ReadResult {
    SavedScanResult result;
    std::string error;
    std::vector<std::string> events;
};

// Opens and reads one file with a fresh input and sink, so nothing carries over between two calls
// in the same test.
ReadResult ReadFile(const std::string& path) {
    CSavedScanInput in;
    // Failed is the starting value, so a file that cannot be opened comes back as a failure with
    // no events.
    ReadResult r{SavedScanResult::Failed, "", {}};
    if (!in.Open(path)) {
        // The prefix keeps a failure to open apart from a message of the reader, which starts with
        // "at byte".
        r.error = "open: " + in.Error();
        return r;
    }
    CCollector sink;
    r.result = ReadSavedScan(in, sink, &r.error);
    // Taken whatever the result is: a failed reading still shows what was delivered before the
    // fault.
    r.events = sink.events;
    return r;
}

ReadResult ReadText(const std::string& text) {
    CTempTree dir;
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before ReadFile opens it. Binary mode keeps the bytes as given, which the byte
    // offsets in the expected messages depend on.
    std::ofstream(dir.At("scan.json"), std::ios::binary) << text;
    return ReadFile(dir.At("scan.json"));
}

// text as one zstd frame with its checksum, as the zstd command (and ncdu -c) writes it.
std::string ZstdFrame(const std::string& text) {
    ZSTD_CCtx* c = ZSTD_createCCtx();
    // zstd leaves the checksum out unless asked. Without it, a flipped byte among the frame's
    // literals could decode without complaint, and the damaged case below relies on such a change
    // being noticed.
    ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 1);
    // The bound is the worst-case size, so the one call below has room for the whole frame; the
    // string is cut to the real length afterwards.
    std::string out(ZSTD_compressBound(text.size()), '\0');
    const std::size_t n = ZSTD_compress2(c, out.data(), out.size(), text.data(), text.size());
    // A fatal ASSERT needs a void function, so a failure is only recorded here. The context is
    // still freed and the result is an empty string.
    EXPECT_FALSE(ZSTD_isError(n));
    ZSTD_freeCCtx(c);
    out.resize(ZSTD_isError(n) ? 0 : n);
    return out;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

// Exactly 56 bytes, so what a test appends starts at offset 56. In kHead +
// [{"name":"/r"},{"name":"a" the root's array opens at 56, the second entry's brace is at 71 and
// the value of its name starts at 79. Changing a character count here shifts the expected offsets
// built on it.
const std::string kHead = R"([1,2,{"progname":"ncdu","progver":"1.18","timestamp":1},)";

// The offset depends on the kind of fault. A value that was read but is not acceptable is reported
// just past its end: "asize":-5 has its digits end at 92, so the message says 93. A wrong opening
// bracket, and a string or number beyond the general length bound, are reported where they begin.
// Data that ends early gives the length of the text.
TEST(SavedScanReader, RefusesEveryBadFileWithItsReasonAndOffset) {
    struct Case {
        std::string text;
        std::string error;  // the whole message: offset and reason
    };
    // The nesting cases can be checked by hand. After the 10 bytes of [1,2,{"x": the first unread
    // bracket is at 10, so the 4097th, the first one too deep, is at 10 + 4096 = 4106. In the
    // "uid" case the first brace is at 76 and each level takes 5 bytes, giving 76 + 4096 * 5 =
    // 20556.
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
        {kHead + "[{\"name\":\"/r\"},{\"name\":\"\\ud800\"}]]",
         "at byte 80: The surrogate pair in string is invalid."},
        // Hostile nesting of what nobody reads stops at the bound, long before any stack or
        // memory would suffer; so does a value longer than a scan holds, at its beginning.
        {"[1,2,{\"x\":" + Repeat("[", 1000000), "at byte 4106: values nested deeper than 4096"},
        {kHead + "[{\"name\":\"/r\",\"uid\":" + Repeat("{\"a\":", 1000000),
         "at byte 20556: values nested deeper than 4096"},
        {Repeat("[", 1000000), "at byte 1: an array where the format's major version belongs"},
        {kHead + "[{\"name\":\"/r\"},{\"name\":\"" + std::string(65537, 'n') + "\"}]]",
         "at byte 65618: a name longer than 65536 bytes"},
        {kHead + "[{\"name\":\"/" + std::string(1 << 20, 'r') + "\"}]]",
         "at byte 65: a string longer than 1048576 bytes"},
        {kHead + "[{\"name\":\"/r\",\"" + std::string(1 << 20, 'k') + "x\":1}]]",
         "at byte 70: a string longer than 1048576 bytes"},
        {kHead + "[{\"name\":\"/r\",\"x\":\"" + Repeat("\\\"", (1 << 19) + 1) + "\"}]]",
         "at byte 74: a string longer than 1048576 bytes"},
        {kHead + "[{\"name\":\"/r\",\"x\":-0." + std::string(1 << 20, '0') + "}]]",
         "at byte 74: a number longer than 1048576 bytes"},
        {"\xbfncduEX1\x00\x00\x00\x10",
         "at byte 0: ncdu's binary export format (ncdu -O), which is not read here; export the "
         "scan as JSON with ncdu -o"},
    };
    for (const Case& c : cases) {
        ReadResult r = ReadText(c.text);
        // Some of these texts are longer than a megabyte, so a failure prints just the first 120
        // bytes. The checks are not fatal, and the remaining cases still run.
        EXPECT_EQ(r.result, SavedScanResult::Failed) << c.text.substr(0, 120);
        EXPECT_EQ(r.error, c.error) << c.text.substr(0, 120);
    }
}

// The device is inherited from the enclosing directory, not from the entry before: "m" sets device
// 9, yet "sub" after it is on 7 again, and so are the entries inside "sub". A fractional "mtime"
// passes, while a fractional "asize" is refused in the test above.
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
    // Fatal, so that a failed reading prints its reason instead of a long difference between event
    // lists.
    ASSERT_EQ(r.result, SavedScanResult::Ok) << r.error;
    // The excluded directory "m" gets an "end" of its own, like a directory that was scanned. The
    // last two ends close "sub" and the root.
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
    EXPECT_EQ(r.events, expected);
}

// The counterpart of the refusals: the same limits seen from the accepted side. A name of 65536
// bytes and a string of 1048576 bytes pass here, where one byte more is refused above.
TEST(SavedScanReader, ReadsWhatThePeersAcceptAndNestsToAnyDepth) {
    // Each a whole file that must read, and the events it gives.
    struct Case {
        const char* why;
        std::string text;
        std::vector<std::string> events;
    };
    const std::string root = "dir /r a0 d0 dev0 i0 n0";
    // The text and its expected events grow side by side, so a change to one loop line needs the
    // matching change to the other.
    std::vector<std::string> deep = {"header ncdu 1.18 1.2", root};
    std::string deepText = kHead + "[{\"name\":\"/r\"}";
    // 100000 directories, far beyond the bound of 4096 that holds for unread values. Directory
    // nesting must not count against that bound, nor use up the call stack.
    for (int i = 0; i < 100000; ++i) {
        deep.push_back("dir d a0 d0 dev0 i0 n0");
        deepText += ",[{\"name\":\"d\"}";
    }
    // 4000 unread arrays inside a file that already lies 100001 directories deep: the bound counts
    // from where the unread value starts, not from the top of the document.
    deepText += ",{\"name\":\"f\",\"x\":" + Repeat("[", 4000) + Repeat("]", 4000) + "}";
    deep.push_back("file f a0 d0 dev0 i0 n0");
    // One end for each of the 100000 nested directories and one for the root. The text closes one
    // bracket more, that of the document's own array, which gives no event.
    deep.insert(deep.end(), 100001, "end");
    deepText += Repeat("]", 100001) + "]";
    // In the first case the array holding "/s" looks like a second root, but it comes after the
    // root directory and must give no events.
    const std::vector<Case> cases = {
        {"elements after the root directory are room for later versions",
         kHead + "[{\"name\":\"/r\"}],7,\"x\",{\"a\":[1,{}]},[[{\"name\":\"/s\"}]],null,true]",
         {"header ncdu 1.18 1.2", root, "end"}},
        {"-0 is 0",
         kHead + "[{\"name\":\"/r\",\"asize\":-0},{\"name\":\"a\",\"asize\":-0,\"ino\":-0}]]",
         {"header ncdu 1.18 1.2", root, "file a a0 d0 dev0 i0 n0", "end"}},
        {"a name and a string at their bounds",
         kHead + "[{\"name\":\"/r\",\"x\":\"" + std::string(1 << 20, 'x') + "\"},{\"name\":\"" +
             std::string(65536, 'n') + "\"}]]",
         {"header ncdu 1.18 1.2", root, "file " + std::string(65536, 'n') + " a0 d0 dev0 i0 n0",
          "end"}},
        {"directories deeper than any bound a walk has, and values nobody reads nested below",
         deepText, deep},
    };
    for (const Case& c : cases) {
        ReadResult r = ReadText(c.text);
        EXPECT_EQ(r.result, SavedScanResult::Ok) << c.why << ": " << r.error;
        EXPECT_EQ(r.events, c.events) << c.why;
    }
}

TEST(SavedScanReader, ReadsGzipAndZstdAndTellsTheirFaults) {
    CTempTree dir;
    const std::string text = kHead + "[{\"name\":\"/r\"},{\"name\":\"a\",\"asize\":5}]]";
    // Both functions take and return a string, so one loop serves both formats; the pointer also
    // tells the trace which one is running.
    for (auto* compress : {&GzipMember, &ZstdFrame}) {
        const std::string bytes = compress(text);
        SCOPED_TRACE(compress == &GzipMember ? "gzip" : "zstd");
        std::ofstream(dir.At("good"), std::ios::binary | std::ios::trunc) << bytes;
        ReadResult good = ReadFile(dir.At("good"));
        ASSERT_EQ(good.result, SavedScanResult::Ok) << good.error;
        // The header, the root, the file "a" and the root's end.
        EXPECT_EQ(good.events.size(), 4u);

        // Two members or frames read as one stream, as gzip and zstd themselves read them.
        std::ofstream(dir.At("two"), std::ios::binary | std::ios::trunc)
            << compress(text.substr(0, 40)) + compress(text.substr(40));
        ReadResult two = ReadFile(dir.At("two"));
        EXPECT_EQ(two.result, SavedScanResult::Ok) << two.error;
        EXPECT_EQ(two.events, good.events);

        // A gzip member ends in 8 bytes of checksum and length, a zstd frame in a 4-byte checksum.
        // Dropping 12 bytes therefore removes more than the trailer in both formats.
        std::ofstream(dir.At("cut"), std::ios::binary | std::ios::trunc)
            << bytes.substr(0, bytes.size() - 12);
        ReadResult cut = ReadFile(dir.At("cut"));
        EXPECT_EQ(cut.result, SavedScanResult::Failed);
        EXPECT_NE(
            cut.error.find("the compressed data ends early (offset in the uncompressed data)"),
            std::string::npos)
            << cut.error;

        std::string damaged = bytes;
        // Two neighbouring bytes in the middle, away from the magic number at the front, so the
        // file is still recognized as compressed and the fault is found while unpacking.
        damaged[damaged.size() / 2] ^= 0x55;
        damaged[damaged.size() / 2 + 1] ^= 0x55;
        std::ofstream(dir.At("bad"), std::ios::binary | std::ios::trunc) << damaged;
        ReadResult bad = ReadFile(dir.At("bad"));
        EXPECT_EQ(bad.result, SavedScanResult::Failed);
        // Matched by the part of the message common to both formats; the detail after it is left
        // open.
        EXPECT_NE(bad.error.find("the compressed data"), std::string::npos) << bad.error;
    }
}

// 4097 pieces of 1 MiB make 2^32 + 2^20 bytes. Kept in 32 bits, that length would wrap to 1048576,
// which is exactly the longest string allowed, so a check made after the whole string was read
// could miss it. The refusal has to come while the string is still growing.
TEST(SavedScanReader, AStringOfFourGibibytesIsRefusedAtItsBeginning) {
    // 4 GiB and a little of one name in 4 MB: a gzip member of 1 MiB, many times over. The
    // reader's own string length has 32 bits; under a memory cap its buffer cannot grow.
    CTempTree dir;
    {
        // The inner block closes the stream, so the file is complete before the child opens it.
        std::ofstream f(dir.At("huge.gz"), std::ios::binary);
        f << GzipMember(kHead + "[{\"name\":\"/r\"},{\"name\":\"");
        // Compressed once and written 4097 times. Members read as one stream, so the pieces join
        // into a single name between the quotes of the first and last member.
        const std::string mib = GzipMember(std::string(1 << 20, 'n'));
        for (int i = 0; i < 4097; ++i) {
            f << mib;
        }
        f << GzipMember("\"}]]");
    }
    // The limit set inside applies to the child alone, and a crash there becomes an exit code to
    // check instead of ending the test program.
    const ChildResult child = RunInChild([&] {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // 1 GiB of address space, well below the 4 GiB of the name. Sanitizers reserve far more
        // address space than that for their own use, so under them the cap is not set.
        const rlimit cap{1ul << 30, 1ul << 30};
        setrlimit(RLIMIT_AS, &cap);
#endif
        return ReadFile(dir.At("huge.gz")).error;
    });
    EXPECT_EQ(child.nExit, 0) << "the reading crashed";
    // Offset 79 is the opening quote of the name, counted in the unpacked text and not in the gzip
    // file.
    EXPECT_EQ(child.strOut,
              "at byte 79: a string longer than 1048576 bytes (offset in the uncompressed data)");
}

TEST(SavedScanReader, AScanLargerThanTheMemoryItMayTakeIsRefusedNotCrashedOn) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator stops the process where memory runs out";
#else
    // 21 million directories, each in the one before, in 300 KB of gzip: the reader's nesting
    // grows until the process's cap stops it, and that is a refusal like any other.
    CTempTree dir;
    {
        std::ofstream f(dir.At("deep.gz"), std::ios::binary);
        f << GzipMember(kHead + "[{\"name\":\"/r\"},");
        // One level is 14 bytes, so a member holds 1048576 / 14 = 74898 whole levels and ends on a
        // comma. That lets the next copy continue the nesting without a break.
        const std::string mib = GzipMember(Repeat("[{\"name\":\"d\"},", (1 << 20) / 14));
        for (int i = 0; i < 300; ++i) {
            f << mib;
        }
    }
    // Stores nothing, so the memory that grows during the reading is not the sink's.
    class CNothingKept : public CSavedScanSink {
    public:
        bool Header(const SavedScanHeader&) override { return true; }
        bool Directory(const SavedEntry&) override { return true; }
        bool File(const SavedEntry&) override { return true; }
        bool EndDirectory() override { return true; }
    };
    const ChildResult child = RunInChild([&] {
        const rlimit cap{256ul << 20, 256ul << 20};
        setrlimit(RLIMIT_AS, &cap);
        CSavedScanInput in;
        CNothingKept sink;
        std::string error;
        // The text has no closing brackets, so it cannot read as Ok whatever the memory. Failed
        // alone would not tell lack of memory from data that ends early; the message checked below
        // does.
        if (!in.Open(dir.At("deep.gz")) ||
            ReadSavedScan(in, sink, &error) != SavedScanResult::Failed) {
            return std::string("read whole, or not opened");
        }
        return error;
    });
    EXPECT_EQ(child.nExit, 0) << "the reading crashed";
    // Searched for rather than compared whole, because the offset in front depends on how far the
    // reading got before memory ran out.
    EXPECT_NE(child.strOut.find(": the scan needs more memory than this process may take"),
              std::string::npos)
        << child.strOut;
#endif
}

TEST(SavedScanReader, StopsWhenTheSinkSaysSo) {
    class CStopper : public CCollector {
    public:
        bool File(const SavedEntry& e) override {
            // Recorded before the refusal, so "a" counts among the three events expected below.
            CCollector::File(e);
            return false;
        }
    } sink;
    CTempTree dir;
    std::ofstream(dir.At("s.json"))
        << kHead + "[{\"name\":\"/r\"},{\"name\":\"a\"},{\"name\":\"b\"}]]";
    CSavedScanInput in;
    ASSERT_TRUE(in.Open(dir.At("s.json")));
    std::string error;
    EXPECT_EQ(ReadSavedScan(in, sink, &error), SavedScanResult::Stopped);
    // The root's end is missing too: a stopped reading does not close the directories still open.
    EXPECT_EQ(sink.events.size(), 3u);  // header, root, a: nothing after the stop
}

// The texts after the prefix are the system's own for EISDIR and ENOENT.
TEST(SavedScanReader, ADirectoryOrMissingFileCannotBeOpened) {
    CTempTree dir;
    EXPECT_EQ(ReadFile(dir.Root()).error, "open: Is a directory");
    EXPECT_EQ(ReadFile(dir.At("none")).error, "open: No such file or directory");
}

}  // namespace
