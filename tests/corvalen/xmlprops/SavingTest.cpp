// SPDX-License-Identifier: MIT
// SaveData and the file system: links, locked folders, read-only files, owners, full disks
// and saves killed part-way. Cases that need another user run in a child process as an
// unprivileged user, prepared by root; they are skipped when the tests do not run as root.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "corvalen/Error.h"
#include "corvalen/xmlprops/XMLPropertyLoader.h"
#include "tests/corvalen/xmlprops/LoaderTesting.h"
#include "tests/corvalen/xmlprops/ScratchFolder.h"

namespace corvalen {
namespace {

namespace fs = std::filesystem;
using testing::kErrDom;
using testing::RaisedBy;

constexpr uid_t kNobody = 65534;
const std::string kNew =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xmlpropertyloader_root><strName>山田太郎</strName></xmlpropertyloader_root>\n";
const std::string kOld =
    "<?xml version=\"1.0\"?><xmlpropertyloader_root><old/></xmlpropertyloader_root>";

// What a save in a child process did.
enum class Outcome { Saved = 0, Refused = 1, Other = 2 };

Outcome SaveOutcome(const std::string& path) {
  XMLPropertyLoader loader;
  loader.Prop("strName", "山田太郎");
  const testing::Raised raised = RaisedBy([&] { loader.SaveData(path); });
  if (raised == testing::Raised{}) return Outcome::Saved;
  return raised.number == kErrDom && raised.description.find(path) != std::string::npos
             ? Outcome::Refused
             : Outcome::Other;
}

// Runs the save in a child as uid (with its group), after setup there; the child's outcome.
Outcome SaveInChild(
    const std::string& path, uid_t uid, const std::function<void()>& setup = [] {}) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(3);
    setup();
    ::_exit(static_cast<int>(SaveOutcome(path)));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) <= 2 ? static_cast<Outcome>(WEXITSTATUS(status))
                                                       : Outcome::Other;
}

// Skips the test it is written in, not only the helper it would be called from.
#define SKIP_UNLESS_ROOT() \
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to prepare files for another user"

class Saving : public testing::ScratchFolder {
 protected:
  void Own(const std::string& name, uid_t uid, mode_t mode) const {
    ASSERT_EQ(::chown(PathOf(name).c_str(), uid, uid), 0);
    ASSERT_EQ(::chmod(PathOf(name).c_str(), mode), 0);
  }
};

struct LinkCase {
  const char* label;
  std::vector<std::pair<std::string, std::string>> links;  // (link, what it points to)
  std::string saved;                                       // the path given to SaveData
  std::string target;                                      // the file that must change
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.label; }

class SavingThroughLinks : public Saving, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SavingThroughLinks, ReplacesTheFinalFileAndKeepsTheLinks) {
  const LinkCase& c = GetParam();
  fs::create_directory(m_dir / "data");
  fs::create_directory(m_dir / "links");
  Write("data/doc.xml", kOld);
  for (const auto& [link, to] : c.links) {
    const std::string pointee = to.front() == '@' ? PathOf(to.substr(1)) : to;
    ASSERT_EQ(::symlink(pointee.c_str(), PathOf(link).c_str()), 0) << link;
  }
  EXPECT_EQ(SaveOutcome(PathOf(c.saved)), Outcome::Saved);
  EXPECT_EQ(Read(c.target), kNew);
  for (const auto& [link, to] : c.links) {
    EXPECT_TRUE(fs::is_symlink(m_dir / link)) << link;
    const std::string pointee = to.front() == '@' ? PathOf(to.substr(1)) : to;
    EXPECT_EQ(fs::read_symlink(m_dir / link).string(), pointee) << link;
  }
  // Nothing left beside the file or the links.
  std::vector<std::string> expected = {"doc.xml", fs::path(c.target).filename().string()};
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  EXPECT_EQ(Entries("data"), expected);
  XMLPropertyLoader loader;
  ASSERT_TRUE(loader.LoadData(PathOf(c.saved)));
  EXPECT_EQ(loader.Prop("strName"), "山田太郎");
}

// "@name" is an absolute link to m_dir/name; anything else is written into the link as is.
INSTANTIATE_TEST_SUITE_P(
    Links, SavingThroughLinks,
    ::testing::Values(
        LinkCase{"absolute", {{"links/doc.xml", "@data/doc.xml"}}, "links/doc.xml", "data/doc.xml"},
        LinkCase{
            "relative", {{"links/doc.xml", "../data/doc.xml"}}, "links/doc.xml", "data/doc.xml"},
        LinkCase{"chain",
                 {{"links/first.xml", "second.xml"},
                  {"links/second.xml", "@links/third.xml"},
                  {"links/third.xml", "../data/doc.xml"}},
                 "links/first.xml",
                 "data/doc.xml"},
        LinkCase{"to_a_file_not_there_yet",
                 {{"links/new.xml", "../data/new.xml"}},
                 "links/new.xml",
                 "data/new.xml"}),
    [](const auto& instance) { return std::string(instance.param.label); });

TEST_F(Saving, ALinkLoopIsRefused) {
  ASSERT_EQ(::symlink("b.xml", PathOf("a.xml").c_str()), 0);
  ASSERT_EQ(::symlink("a.xml", PathOf("b.xml").c_str()), 0);
  EXPECT_EQ(SaveOutcome(PathOf("a.xml")), Outcome::Refused);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.xml", "b.xml"}));
}

TEST_F(Saving, ReplacingKeepsModeOwnerAndGroup) {
  SKIP_UNLESS_ROOT();
  Write("doc.xml", kOld);
  Own("doc.xml", kNobody, 0640);
  EXPECT_EQ(SaveOutcome(PathOf("doc.xml")), Outcome::Saved);
  struct stat info {};
  ASSERT_EQ(::stat(PathOf("doc.xml").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_gid, kNobody);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Read("doc.xml"), kNew);
}

// A file its user may not write is refused, wherever a plain write of it would be refused.
TEST_F(Saving, AReadOnlyFileIsRefusedAsAPlainWriteWouldBe) {
  Write("doc.xml", kOld);
  ASSERT_EQ(::chmod(PathOf("doc.xml").c_str(), 0444), 0);
  const bool writable = ::access(PathOf("doc.xml").c_str(), W_OK) == 0;  // true for root
  EXPECT_EQ(SaveOutcome(PathOf("doc.xml")), writable ? Outcome::Saved : Outcome::Refused);
  EXPECT_EQ(Read("doc.xml"), writable ? kNew : kOld);
  EXPECT_EQ(Entries(), std::vector<std::string>{"doc.xml"});
  if (::geteuid() != 0) return;

  // An unprivileged owner in a folder of its own: refused, nothing changed or left.
  Write("doc.xml", kOld);
  ASSERT_EQ(::chown(m_dir.c_str(), kNobody, kNobody), 0);
  Own("doc.xml", kNobody, 0444);
  EXPECT_EQ(SaveInChild(PathOf("doc.xml"), kNobody), Outcome::Refused);
  EXPECT_EQ(Read("doc.xml"), kOld);
  EXPECT_EQ(Entries(), std::vector<std::string>{"doc.xml"});
}

TEST_F(Saving, AWritableFileInALockedFolderIsWrittenInPlace) {
  SKIP_UNLESS_ROOT();
  ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);         // root's folder: nobody may not add a file
  Write("doc.xml", kOld + std::string(100000, ' '));  // longer than the new text
  Own("doc.xml", kNobody, 0644);
  struct stat before {};
  ASSERT_EQ(::stat(PathOf("doc.xml").c_str(), &before), 0);
  EXPECT_EQ(SaveInChild(PathOf("doc.xml"), kNobody), Outcome::Saved);
  struct stat after {};
  ASSERT_EQ(::stat(PathOf("doc.xml").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(Read("doc.xml"), kNew);
  EXPECT_EQ(Entries(), std::vector<std::string>{"doc.xml"});

  // Neither way can write: a file not there yet, or one its user may only read.
  EXPECT_EQ(SaveInChild(PathOf("new.xml"), kNobody), Outcome::Refused);
  Own("doc.xml", kNobody, 0444);
  EXPECT_EQ(SaveInChild(PathOf("doc.xml"), kNobody), Outcome::Refused);
  EXPECT_EQ(Read("doc.xml"), kNew);
  EXPECT_EQ(Entries(), std::vector<std::string>{"doc.xml"});
}

TEST_F(Saving, AnInPlaceWriteWithoutRoomLeavesTheOldFileWhole) {
  SKIP_UNLESS_ROOT();
  ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
  Write("doc.xml", "<a/>");
  Own("doc.xml", kNobody, 0644);
  // A file-size limit below the new size stands for a full disk.
  const Outcome outcome = SaveInChild(PathOf("doc.xml"), kNobody, [] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{16, 16};
    (void)::setrlimit(RLIMIT_FSIZE, &small);
  });
  EXPECT_EQ(outcome, Outcome::Refused);
  EXPECT_EQ(Read("doc.xml"), "<a/>");
  EXPECT_EQ(Entries(), std::vector<std::string>{"doc.xml"});
}

TEST_F(Saving, WithoutProcTheFileIsStillReplaced) {
  SKIP_UNLESS_ROOT();
  Write("doc.xml", kOld);
  const pid_t child = ::fork();
  if (child == 0) {
    // A mount namespace of its own, where /proc is gone as in a bare chroot.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::umount2("/proc", MNT_DETACH) != 0 || ::access("/proc/self/fd", F_OK) == 0) {
      ::_exit(77);
    }
    ::_exit(static_cast<int>(SaveOutcome(PathOf("doc.xml"))));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot unmount /proc in a mount namespace";
  EXPECT_EQ(static_cast<Outcome>(WEXITSTATUS(status)), Outcome::Saved);
  EXPECT_EQ(Read("doc.xml"), kNew);
  EXPECT_EQ(Entries(), std::vector<std::string>{"doc.xml"});
}

TEST_F(Saving, NoTemporaryFileOutlivesAKilledSave) {
  XMLPropertyLoader loader;
  for (int i = 0; i < 2000; ++i)
    loader.Prop(std::string("p").append(std::to_string(i)), std::string(2000, 'v'));
  const std::string path = PathOf("doc.xml");
  for (int trial = 0; trial < 20; ++trial) {
    const pid_t child = ::fork();
    if (child == 0) {
      for (;;) loader.SaveData(path);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3 + trial % 7));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  // A name a dead writer left behind, and one of a writer still alive (this process).
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string stale = ".corvalen-" + std::to_string(gone) + "-0.save";
  const std::string live = ".corvalen-" + std::to_string(::getpid()) + "-999.save";
  Write(stale, "partial");
  Write(live, "being written");

  loader.SaveData(path);
  EXPECT_EQ(Entries(), (std::vector<std::string>{live, "doc.xml"}));
  XMLPropertyLoader again;
  ASSERT_TRUE(again.LoadData(path));
  EXPECT_EQ(again.XML(), loader.XML());
}

// A member of the file's group who is not its owner: the group stays, then the mode.
TEST_F(Saving, AGroupMemberKeepsTheGroup) {
  SKIP_UNLESS_ROOT();
  constexpr gid_t kGroup = 100;  // "users" on Debian; any group nobody is not in will do
  ASSERT_EQ(::chmod(m_dir.c_str(), 0777), 0);
  Write("doc.xml", kOld);
  ASSERT_EQ(::chown(PathOf("doc.xml").c_str(), 0, kGroup), 0);
  ASSERT_EQ(::chmod(PathOf("doc.xml").c_str(), 0660), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    const gid_t groups[] = {kGroup};
    if (::setgroups(1, groups) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(3);
    }
    ::_exit(static_cast<int>(SaveOutcome(PathOf("doc.xml"))));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(Outcome::Saved));
  struct stat info {};
  ASSERT_EQ(::stat(PathOf("doc.xml").c_str(), &info), 0);
  EXPECT_EQ(info.st_gid, kGroup);
  EXPECT_EQ(info.st_mode & 07777, 0660u);
  EXPECT_EQ(Read("doc.xml"), kNew);
}

TEST_F(Saving, AFifoWithoutAReaderIsRefusedAtOnceAndKept) {
  ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("pipe", PathOf("link").c_str()), 0);
  for (const char* name : {"pipe", "link"}) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SaveOutcome(PathOf(name)), Outcome::Refused) << name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << name;
  }
  EXPECT_TRUE(fs::is_fifo(m_dir / "pipe"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"link", "pipe"}));
}

TEST_F(Saving, AFifoWithAReaderReceivesTheDocument) {
  ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0644), 0);
  // Opened for reading first, so that the save finds a reader.
  const int reader = ::open(PathOf("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string received;
  std::thread drain([&] {
    char buffer[4096];
    for (int idle = 0; idle < 2000;) {
      const ssize_t n = ::read(reader, buffer, sizeof buffer);
      if (n > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
        if (received.size() >= kNew.size()) break;
      } else {
        ++idle;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  });
  EXPECT_EQ(SaveOutcome(PathOf("pipe")), Outcome::Saved);
  drain.join();
  ::close(reader);
  EXPECT_EQ(received, kNew);
  EXPECT_TRUE(fs::is_fifo(m_dir / "pipe"));
}

TEST_F(Saving, ADeviceIsWrittenToAndNeverReplaced) {
  SKIP_UNLESS_ROOT();
  // The null device, made in the scratch folder, and reached directly and through a link.
  ASSERT_EQ(::mknod(PathOf("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
  ASSERT_EQ(::symlink(PathOf("null").c_str(), PathOf("link").c_str()), 0);
  for (const char* name : {"null", "link"}) {
    EXPECT_EQ(SaveOutcome(PathOf(name)), Outcome::Saved) << name;
    struct stat info {};
    ASSERT_EQ(::stat(PathOf("null").c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << name;
    EXPECT_EQ(info.st_rdev, ::makedev(1, 3)) << name;
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{"link", "null"}));
}

TEST_F(Saving, APathWithANulIsRefusedAndNothingIsWritten) {
  const std::string path = PathOf("doc.xml") + std::string(1, '\0') + "tail";
  XMLPropertyLoader loader;
  loader.Prop("strName", "山田太郎");
  EXPECT_EQ(RaisedBy([&] { loader.SaveData(path); }).number, kErrDom);
  EXPECT_TRUE(Entries().empty());
  Write("doc.xml", kNew);
  XMLPropertyLoader reader;
  EXPECT_FALSE(reader.LoadData(path));
  EXPECT_EQ(Read("doc.xml"), kNew);
}

TEST_F(Saving, ANameOfTwoHundredFiftyFiveBytesSaves) {
  // 85 Japanese characters of three bytes each.
  std::string name;
  for (int i = 0; i < 85; ++i) name += "山";
  ASSERT_EQ(name.size(), 255u);
  Write(name, kOld);
  EXPECT_EQ(SaveOutcome(PathOf(name)), Outcome::Saved);
  EXPECT_EQ(Read(name), kNew);
  EXPECT_EQ(Entries(), std::vector<std::string>{name});
}

// What an in-place save killed part-way can leave: the new head on the old tail, or reserved
// space still zero. Neither loads as a document.
TEST_F(Saving, ATornInPlaceFileDoesNotLoad) {
  const std::string old = kOld + "<!--" + std::string(200, 'o') + "-->";
  for (const std::string& torn :
       {kNew + old.substr(kNew.size()), old + std::string(kNew.size(), '\0'),
        kNew.substr(0, kNew.size() / 2) + old.substr(kNew.size() / 2)}) {
    Write("doc.xml", torn);
    XMLPropertyLoader loader;
    EXPECT_FALSE(loader.LoadData(PathOf("doc.xml"))) << torn;
  }
}

}  // namespace
}  // namespace corvalen
