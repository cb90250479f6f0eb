#include "RegisteredChild.h"

#include "runtime/internal/ModuleRegistry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kazami::test::RegisteredChild;
using kazami::testkit::TemporaryDirectory;

constexpr mode_t PrivateDirectory = 0700;
constexpr mode_t PermissionBits = 0777;
// Any account other than the one running the tests.
constexpr uid_t SomeoneElse = 65534;

class ModuleRegistryTest : public ::testing::Test {
protected:
    std::string registryPath() const { return temp.path() + "/kazami.scr.copies"; }

    kazami::testkit::TemporaryDirectory temp;
};

TEST_F(ModuleRegistryTest, CountsEveryRegisteredCopy)
{
    forms::ModuleRegistry first(registryPath());
    EXPECT_EQ(first.usageCount(), 0);
    ASSERT_TRUE(first.registerCopy());
    EXPECT_EQ(first.usageCount(), 1);
    RegisteredChild other(registryPath());
    ASSERT_TRUE(other.registered());
    EXPECT_EQ(first.usageCount(), 2);
    {
        RegisteredChild third(registryPath());
        ASSERT_TRUE(third.registered());
        EXPECT_EQ(first.usageCount(), 3);
    }
    EXPECT_EQ(first.usageCount(), 2);
}

TEST_F(ModuleRegistryTest, AKilledCopyStopsCountingAtOnce)
{
    forms::ModuleRegistry self(registryPath());
    ASSERT_TRUE(self.registerCopy());
    RegisteredChild holder(registryPath());
    ASSERT_TRUE(holder.registered());
    const std::string holderFile = registryPath() + "/" + std::to_string(holder.pid());
    ASSERT_TRUE(std::filesystem::exists(holderFile));
    EXPECT_EQ(self.usageCount(), 2);
    holder.kill();
    EXPECT_EQ(self.usageCount(), 1);
    // The count clears what the killed copy left behind.
    EXPECT_FALSE(std::filesystem::exists(holderFile));
    EXPECT_EQ(self.usageCount(), 1);
}

TEST_F(ModuleRegistryTest, ACopyThatEndsTakesItsEntryWithIt)
{
    const std::string entry = registryPath() + "/" + std::to_string(getpid());
    {
        forms::ModuleRegistry copy(registryPath());
        ASSERT_TRUE(copy.registerCopy());
        EXPECT_TRUE(std::filesystem::exists(entry));
    }
    EXPECT_FALSE(std::filesystem::exists(entry));
    const forms::ModuleRegistry observer(registryPath());
    EXPECT_EQ(observer.usageCount(), 0);
}

// A count that found a dead copy's file may meet, a moment later, the file
// of a copy that started under the same process id: only the file it
// opened may go.
TEST_F(ModuleRegistryTest, ClearsOnlyTheDeadFileItOpened)
{
    ASSERT_EQ(mkdir(registryPath().c_str(), PrivateDirectory), 0);
    const std::string entry = registryPath() + "/4242";
    const std::string starting = registryPath() + "/.pending-4242";
    struct Case {
        const char* name;
        bool replaced;
    };
    const Case cases[] = {{"still the dead copy's file", false}, {"replaced by a starting copy", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int dead = open(entry.c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(dead, 0);
        int live = -1;
        if (c.replaced) {
            live = open(starting.c_str(), O_RDWR | O_CREAT, 0600);
            ASSERT_GE(live, 0);
            ASSERT_EQ(flock(live, LOCK_EX | LOCK_NB), 0);
            ASSERT_EQ(rename(starting.c_str(), entry.c_str()), 0);
        }
        EXPECT_EQ(forms::ModuleRegistry::removeIfStillOpen(entry, dead), !c.replaced);
        EXPECT_EQ(std::filesystem::exists(entry), c.replaced);
        if (c.replaced) {
            const forms::ModuleRegistry observer(registryPath());
            EXPECT_EQ(observer.usageCount(), 1) << "the starting copy must still count";
            close(live);
            std::filesystem::remove(entry);
        }
        close(dead);
    }
}

TEST_F(ModuleRegistryTest, OnlyLockedCopyEntriesCount)
{
    forms::ModuleRegistry self(registryPath());
    ASSERT_TRUE(self.registerCopy());
    struct Entry {
        const char* name;
        bool locked;
    };
    // A copy still starting holds its lock under a pending name; stray files
    // and unlocked leftovers are not copies.
    const Entry entries[] = {
        {".pending-4242", true}, {".pending-4243", false}, {"notes", true}, {"12ab", true}, {"4244", false},
    };
    std::vector<int> held;
    for (const Entry& entry : entries) {
        const std::string path = registryPath() + "/" + entry.name;
        const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(fd, 0) << path;
        if (entry.locked) {
            ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        }
        held.push_back(fd);
    }
    EXPECT_EQ(self.usageCount(), 1);
    for (int fd : held)
        close(fd);
}

TEST_F(ModuleRegistryTest, TheDirectoryIsPrivateToTheUser)
{
    struct Case {
        const char* name;
        bool preCreate;
        mode_t mode;
    };
    const Case cases[] = {{"made by the registry", false, 0}, {"found open to others", true, 0777}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp.path() + "/" + std::to_string(&c - cases);
        if (c.preCreate) {
            ASSERT_EQ(mkdir(path.c_str(), c.mode), 0);
            ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        }
        forms::ModuleRegistry registry(path);
        ASSERT_TRUE(registry.registerCopy());
        struct stat info {};
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & PermissionBits, PrivateDirectory);
        EXPECT_EQ(info.st_uid, geteuid());
        const std::string entry = path + "/" + std::to_string(getpid());
        ASSERT_EQ(lstat(entry.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & PermissionBits, 0600u);
    }
}

TEST_F(ModuleRegistryTest, RefusesADirectoryItCannotTrust)
{
    struct Case {
        const char* name;
        void (*prepare)(const std::string& path, const std::string& scratch);
        bool needsRoot;
    };
    const Case cases[] = {
        {"a symbolic link to a directory",
         [](const std::string& path, const std::string& scratch) {
             ASSERT_EQ(mkdir(scratch.c_str(), PrivateDirectory), 0);
             ASSERT_EQ(symlink(scratch.c_str(), path.c_str()), 0);
         },
         false},
        {"a plain file",
         [](const std::string& path, const std::string&) {
             const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
             ASSERT_GE(fd, 0);
             close(fd);
         },
         false},
        {"a directory owned by someone else",
         [](const std::string& path, const std::string&) {
             ASSERT_EQ(mkdir(path.c_str(), PrivateDirectory), 0);
             ASSERT_EQ(chown(path.c_str(), SomeoneElse, SomeoneElse), 0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0) {
            std::printf("not covered without root: %s\n", c.name);
            continue;
        }
        const std::string index = std::to_string(&c - cases);
        const std::string path = temp.path() + "/registry" + index;
        const std::string scratch = temp.path() + "/elsewhere" + index;
        c.prepare(path, scratch);
        forms::ModuleRegistry registry(path);
        EXPECT_FALSE(registry.registerCopy());
        EXPECT_FALSE(registry.registered());
        EXPECT_EQ(registry.problem().rfind(path + ": ", 0), 0u) << registry.problem();
        EXPECT_EQ(registry.usageCount(), 0);
        // Nothing was written through the link or into the foreign directory.
        if (std::filesystem::is_directory(scratch)) {
            EXPECT_TRUE(std::filesystem::is_empty(scratch));
        }
    }
}

TEST_F(ModuleRegistryTest, DefaultDirectoryIsPerUser)
{
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedValue = saved ? saved : "";
    const std::string fallback = "/tmp/kazami.scr.copies-" + std::to_string(geteuid());
    struct Case {
        const char* runtimeDir;
        std::string expected;
    };
    const Case cases[] = {
        {temp.path().c_str(), temp.path() + "/kazami.scr.copies"},
        {nullptr, fallback},
        {"", fallback},
        {"relative/dir", fallback},
        {"/nonexistent/kazami", fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runtimeDir ? c.runtimeDir : "(unset)");
        if (c.runtimeDir)
            setenv("XDG_RUNTIME_DIR", c.runtimeDir, 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(forms::ModuleRegistry::defaultDirectory("kazami.scr"), c.expected);
    }
    if (saved)
        setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
