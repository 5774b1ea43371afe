// SPDX-License-Identifier: MIT
// The directory search against the file system's own view of the same directories: order as
// readdir gives it, attributes and sizes as lstat gives them, and no way out of the tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs/DirSearch.h"
#include "tests/fs/SearchHelpers.h"
#include "tests/support/TempTree.h"

namespace {

// Builds small trees of files, directories, links and special files, lists them through a search
// walk and compares the result with readdir, lstat or tables of expected values. A walk turns a
// path into a root reference, and a directory entry carries a reference of its own from which the
// next search starts, so no test hands a child's path back to the walk. Names and ReaddirNames
// keep the order of delivery, so comparing their vectors checks order as well as content.
std::vector<std::string> Names(const std::vector<fs::FindData>& entries) {
    std::vector<std::string> names;
    for (const fs::FindData& e : entries) {
        names.push_back(e.name);
    }
    return names;
}

// Returns the names in directory order without the two dot entries. It returns a value, so a
// failed opendir is recorded with EXPECT, which lets the function go on, and gives an empty list.
std::vector<std::string> ReaddirNames(const std::string& path) {
    std::vector<std::string> names;
    DIR* d = opendir(path.c_str());
    EXPECT_NE(d, nullptr) << path;
    if (!d) {
        return names;
    }
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            names.emplace_back(e->d_name);
        }
    }
    closedir(d);
    return names;
}

// Each case runs with the plain search and with read-ahead on a few and on all cores.
class DirSearchTest : public ::testing::TestWithParam<unsigned> {
protected:
    // The framework makes a new fixture object for each test and parameter, so every run starts
    // with its own tree.
    CTempTree m_tree;
};

TEST_P(DirSearchTest, OrderAndAttributesFollowReaddirAndLstat) {
    // A size cut to 32 bits would come out as 1073741827, so the comparison below would show it.
    const std::uint64_t kBig = (std::uint64_t{5} << 30) + 3;  // over 4 GiB, sparse
    m_tree.File("plain", 100);
    m_tree.File(".hidden", 7);
    m_tree.File("big", kBig);
    m_tree.Dir("sub");
    m_tree.Dir(".hdir");
    // A second name for the same inode: both entries must report a link count of 2 and the same
    // size.
    ASSERT_EQ(link(m_tree.At("plain").c_str(), m_tree.At("plain2").c_str()), 0);
    ASSERT_EQ(mkfifo(m_tree.At("pipe").c_str(), 0644), 0);
    ASSERT_EQ(mknod(m_tree.At("sock").c_str(), S_IFSOCK | 0644, 0), 0);
    m_tree.Link("plain", "lnk");
    // Enough names that hashed directory order differs from creation order.
    for (int i = 0; i < 150; ++i) {
        m_tree.File("f" + std::to_string(i), i);
    }

    fs::CSearchWalk walk(GetParam());
    std::vector<fs::FindData> got = ListAll(walk, walk.Root(m_tree.Path()));
    EXPECT_EQ(Names(got), ReaddirNames(m_tree.Path()));

    // Entries whose attributes or size don't follow from their names. Pipes, sockets and links
    // carry no attribute bit, and directories report size 0 whatever lstat says.
    const std::map<std::string, std::pair<unsigned, std::uint64_t>> special = {
        {"plain", {fs::A_ARCH, 100}},
        {"plain2", {fs::A_ARCH, 100}},
        {".hidden", {fs::A_ARCH | fs::A_HIDDEN, 7}},
        {"big", {fs::A_ARCH, kBig}},
        {"sub", {fs::A_SUBDIR, 0}},
        {".hdir", {fs::A_SUBDIR | fs::A_HIDDEN, 0}},
        {"pipe", {0, 0}},
        {"sock", {0, 0}},
        {"lnk", {0, 5}},  // a link of its own size: the length of "plain"
    };
    for (const fs::FindData& e : got) {
        struct stat sb;
        ASSERT_EQ(lstat(m_tree.At(e.name).c_str(), &sb), 0) << e.name;
        auto it = special.find(e.name);
        unsigned attrib = it != special.end() ? it->second.first : fs::A_ARCH;
        // The numbered files were made with their number as size, so "f37" must have size 37. The
        // number is parsed only for names outside the table, as stoull would throw on a name such
        // as "pipe".
        std::uint64_t size =
            it != special.end() ? it->second.second : std::stoull(e.name.substr(1));
        EXPECT_EQ(e.attrib, attrib) << e.name;
        EXPECT_EQ(e.size, size) << e.name;
        EXPECT_EQ(e.dev, sb.st_dev) << e.name;
        EXPECT_EQ(e.ino, sb.st_ino) << e.name;
        EXPECT_EQ(e.nlink, sb.st_nlink) << e.name;
        // Only real directories carry a reference that can be searched further.
        EXPECT_EQ(e.sub.nNode != 0, S_ISDIR(sb.st_mode)) << e.name;
    }
    const auto plain =
        std::find_if(got.begin(), got.end(), [](auto& e) { return e.name == "plain"; });
    ASSERT_NE(plain, got.end());
    EXPECT_EQ(plain->nlink, 2u);
}

TEST_P(DirSearchTest, MaskAdmitsAsTheOldSearchDid) {
    m_tree.File("file");
    m_tree.File(".hfile");
    m_tree.Dir("dir");
    m_tree.Dir(".hdir");
    struct Case {
        unsigned mask;
        std::set<std::string> names;
    };
    // Hidden and sub-directory bits are what an entry needs permission for, and it needs all it
    // has: ".hdir" is missing under either bit alone and appears when both are given. A plain file
    // passes every mask, even 0.
    const Case cases[] = {
        {0x37, {"file", ".hfile", "dir", ".hdir"}},
        {0x00, {"file"}},
        {fs::A_ARCH | fs::A_RDONLY, {"file"}},
        {fs::A_SUBDIR, {"file", "dir"}},
        {fs::A_HIDDEN, {"file", ".hfile"}},
        {fs::A_HIDDEN | fs::A_SUBDIR, {"file", ".hfile", "dir", ".hdir"}},
    };
    fs::CSearchWalk walk(GetParam());
    fs::DirRef root = walk.Root(m_tree.Path());
    for (const Case& c : cases) {
        // Each mask starts a new listing from the same root reference. Order is left out here by
        // comparing sets.
        std::vector<std::string> names = Names(ListAll(walk, root, c.mask));
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), c.names) << "mask " << c.mask;
    }
}

TEST_P(DirSearchTest, SymbolicLinksAreNeverFollowed) {
    m_tree.Dir("d");
    m_tree.File("d/inside", 10);
    m_tree.Link("d/inside", "to-file");
    m_tree.Link("d", "to-dir");
    m_tree.Link("loop-b", "loop-a");
    m_tree.Link("loop-a", "loop-b");
    m_tree.Link(".self", ".self");
    m_tree.Link("nowhere", "dangling");
    // Its target is resolved from the directory that holds it, so it leads back to "d" itself, and
    // a walk that followed it would descend again and again. With "inside" it makes the two
    // entries added to the count at the end.
    m_tree.Link(".", "d/up");

    fs::CSearchWalk walk(GetParam());
    fs::DirRef root = walk.Root(m_tree.Path());
    // Keyed by name for lookup, which would hide a repeated entry; the line count of the whole
    // walk below would not.
    std::map<std::string, fs::FindData> byName;
    for (const fs::FindData& e : ListAll(walk, root)) {
        byName[e.name] = e;
    }
    // A link's size is the length of its target text: "d/inside" gives 8 and "nowhere" gives 7,
    // though the latter points at nothing.
    const std::map<std::string, std::pair<unsigned, std::uint64_t>> expected = {
        {"d", {fs::A_SUBDIR, 0}}, {"to-file", {0, 8}}, {"to-dir", {0, 1}},
        {"loop-a", {0, 6}},       {"loop-b", {0, 6}},  {".self", {fs::A_HIDDEN, 5}},
        {"dangling", {0, 7}},
    };
    ASSERT_EQ(byName.size(), expected.size());
    for (const auto& [name, want] : expected) {
        ASSERT_TRUE(byName.count(name)) << name;
        EXPECT_EQ(byName[name].attrib, want.first) << name;
        EXPECT_EQ(byName[name].size, want.second) << name;
        EXPECT_EQ(byName[name].sub.nNode != 0, name == "d") << name;
    }
    // The whole walk ends and holds each entry once: the link back up is not entered.
    EXPECT_EQ(WalkLines(walk, root).size(), expected.size() + 2);
}

TEST_P(DirSearchTest, NamesKeepEveryByte) {
    std::vector<std::string> files = {" ", "  two  ", "*", "a\nb", "\xff\xfe.bin", "?.\\"};
    // Every length a name can have: the records that hold them end at every offset.
    for (std::size_t len = 4; len <= NAME_MAX; ++len) {
        // One letter, len - 2 fillers and a last letter make exactly len bytes: length 4 gives
        // "Lnne". The last letter varies with the length, so a name cut short or run together with
        // its neighbour doesn't match another one.
        files.push_back("L" + std::string(len - 2, 'n') + static_cast<char>('a' + len % 26));
    }
    for (const std::string& n : files) {
        m_tree.File(n, 1);
    }
    m_tree.Dir("back\\slash");
    m_tree.File("back\\slash/inner", 3);
    m_tree.Dir("back");  // what splitting the name at "\" would find instead
    m_tree.File("back/wrong", 4);

    fs::CSearchWalk walk(GetParam());
    std::vector<fs::FindData> got = ListAll(walk, walk.Root(m_tree.Path()));
    std::set<std::string> names;
    // Stays an empty reference if the odd name is never delivered; the listing at the end would
    // then have no "inner".
    fs::DirRef odd;
    for (const fs::FindData& e : got) {
        names.insert(e.name);
        if (e.name == "back\\slash") {
            odd = e.sub;
        }
    }
    std::set<std::string> want(files.begin(), files.end());
    want.insert({"back\\slash", "back"});
    EXPECT_EQ(names, want);
    EXPECT_EQ(Names(ListAll(walk, odd)), std::vector<std::string>{"inner"});
}

TEST_P(DirSearchTest, NamesOnDemandAreTheNamesListed) {
    // A search that leaves the names in the listing gives each one, in order, while it is the
    // entry delivered last; and keeps doing so when it is used again for another directory.
    for (const std::string& n :
         {std::string("a\nb"), std::string(NAME_MAX, 'x'), std::string("s")}) {
        m_tree.File(n, 1);
    }
    m_tree.Dir("d");
    m_tree.File("d/inner", 3);
    fs::CSearchWalk plain(GetParam());
    // The reference listing comes from a separate walk that fills in the names, so the two ways of
    // getting them are compared in the same order.
    const std::vector<fs::FindData> want = ListAll(plain, plain.Root(m_tree.Path()));

    fs::CSearchWalk walk(GetParam());
    fs::CDirSearch search(walk);
    search.SetNamesOnDemand();
    EXPECT_EQ(search.Name(), "");
    fs::FindData e;
    // A marker: in this mode the search must leave the name field alone, through the first search
    // and the second.
    e.name = "untouched";
    std::vector<std::string> names;
    fs::DirRef sub;
    for (bool have = search.FindFirst(walk.Root(m_tree.Path()), 0x37, &e); have;
         have = search.FindNext(&e)) {
        // Taken at once, because the next FindNext moves the search on to another name.
        names.emplace_back(search.Name());
        if (e.attrib & fs::A_SUBDIR) {
            sub = e.sub;
        }
    }
    EXPECT_EQ(names, Names(want));
    EXPECT_EQ(search.Name(), "");
    EXPECT_EQ(e.name, "untouched");
    ASSERT_NE(sub.nNode, 0u);
    // The same search object starts again after running to its end, with no Close between; the
    // mode set before still holds.
    ASSERT_TRUE(search.FindFirst(sub, 0x37, &e));
    EXPECT_EQ(search.Name(), "inner");
    EXPECT_EQ(e.name, "untouched");
    search.Close();
    EXPECT_EQ(search.Name(), "");
}

TEST_P(DirSearchTest, PathsLongerThanPathMaxByDepth) {
    const std::string comp(200, 'n');
    // With a PATH_MAX of 4096 this is 25 levels. At 201 bytes each with the slash, the path is
    // over 5000 bytes long, more than a single system call accepts.
    const int depth = PATH_MAX / 200 + 5;
    // The tree is built relative to an open directory, one level at a time, since the full path
    // would be refused as too long.
    int fd = open(m_tree.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(mkdirat(fd, comp.c_str(), 0755), 0) << i << ": " << std::strerror(errno);
        int next = openat(fd, comp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Closed before the check, so a single directory stays open however deep the tree goes.
        close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    int file = openat(fd, "bottom", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, "xyz", 3), 3);
    close(file);
    close(fd);

    fs::CSearchWalk walk(GetParam());
    std::vector<std::string> lines = WalkLines(walk, walk.Root(m_tree.Path()));
    // One line for each of the 25 directories and one for the file. Every level holds a single
    // entry, so the file's line must be last.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(depth + 1));
    // The inode number differs from run to run, so the line is cut before it.
    EXPECT_EQ(lines.back().substr(0, lines.back().find(" i=")),
              std::to_string(depth) + " bottom a=32 s=3");
}

TEST_P(DirSearchTest, SubDirectoriesCanBeSearchedInAnyOrderAndAgain) {
    for (int i = 0; i < 40; ++i) {
        std::string d = "d" + std::to_string(i);
        m_tree.Dir(d);
        // One to five files for each directory: "d0" gets one, "d4" gets five, "d5" one again.
        // Neighbouring directories thus have different listings, and a mix-up between them would
        // show.
        for (int j = 0; j <= i % 5; ++j) {
            m_tree.File(d + "/f" + std::to_string(j), j);
        }
    }
    fs::CSearchWalk walk(GetParam());
    std::vector<fs::FindData> subs = ListAll(walk, walk.Root(m_tree.Path()));
    ASSERT_EQ(subs.size(), 40u);
    // Last first, each twice: whatever was read ahead, each search gives the listing.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        // Read afresh for each directory, so both searches are held to the same names in the same
        // order.
        std::vector<std::string> want = ReaddirNames(m_tree.At(it->name));
        EXPECT_EQ(Names(ListAll(walk, it->sub)), want) << it->name;
        EXPECT_EQ(Names(ListAll(walk, it->sub)), want) << it->name;
    }
}

TEST_P(DirSearchTest, FailedStartsGiveTheReason) {
    m_tree.File("file");
    m_tree.Dir("empty");
    struct Case {
        std::string path;
        int err;
    };
    // An empty directory fails to start too, since there is no first entry, but its reason is 0:
    // that tells it from a real error.
    const Case cases[] = {
        {m_tree.At("missing"), ENOENT},
        {m_tree.At("file"), ENOTDIR},
        {m_tree.At("empty"), 0},
    };
    fs::CSearchWalk walk(GetParam());
    for (const Case& c : cases) {
        fs::CDirSearch search(walk);
        fs::FindData fd;
        // A value that none of the cases expects, so the 0 for the empty directory must have been
        // written by the search.
        int err = -1;
        EXPECT_FALSE(search.FindFirst(walk.Root(c.path), 0x37, &fd, &err)) << c.path;
        EXPECT_EQ(err, c.err) << c.path;
        EXPECT_FALSE(search.FindNext(&fd));
    }
    fs::CDirSearch search(walk);
    fs::FindData fd;
    // A reference that names no directory fails like the others, and the reason may be left
    // unasked for.
    EXPECT_FALSE(search.FindFirst(fs::DirRef{}, 0x37, &fd));
    EXPECT_FALSE(search.FindNext(&fd));
}

// The value goes straight to the walk as its thread count: 1 searches without read-ahead, 4 uses a
// few threads and 0 all cores.
INSTANTIATE_TEST_SUITE_P(Threads, DirSearchTest, ::testing::Values(1u, 4u, 0u));

}  // namespace
