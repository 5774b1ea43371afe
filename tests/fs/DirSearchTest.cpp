#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fs/DirSearch.h"

namespace {

TEST(DirSearch, ListsAFewEntries) {
    char tmpl[] = "/tmp/fs-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string root = tmpl;
    ASSERT_EQ(mkdir((root + "/sub").c_str(), 0755), 0);
    int fd = open((root + "/f").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "abc", 3), 3);
    close(fd);
    fs::CSearchWalk walk(1);
    fs::CDirSearch search(walk);
    fs::FindData fd1;
    std::vector<std::string> names;
    for (bool ok = search.FindFirst(walk.Root(root), 0x37, &fd1); ok; ok = search.FindNext(&fd1))
        names.push_back(fd1.name);
    EXPECT_EQ(names.size(), 2u);
    std::system(("rm -rf " + root).c_str());
}

}  // namespace
