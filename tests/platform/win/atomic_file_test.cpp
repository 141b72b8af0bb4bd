// Replacing a file whole: links planted in the folder, targets that are no
// regular file, and failures that must leave the old file as it was.

#include "platform/win/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/com/error.h"
#include "tests/testing/raised.h"
#include "tests/testing/temp_folder.h"

namespace dtm::win {
namespace {

using dtm::testing::RaisedBy;
using dtm::testing::ReadText;
using dtm::testing::TempFolder;
using dtm::testing::WriteText;

constexpr uid_t kMe = static_cast<uid_t>(-1);  // stands for this process's user

class AtomicReplace : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder_.Path().empty()); }
  std::filesystem::path In(const std::string& name) const { return folder_.Path() / name; }
  TempFolder folder_;
  TempFolder elsewhere_;
  std::filesystem::path victim_ = elsewhere_.Path() / "victim";
  // The folder `shared` below the test's folder, with `mode` and `owner`.
  std::filesystem::path Folder(mode_t mode, uid_t owner) {
    const std::filesystem::path folder = In("shared");
    EXPECT_EQ(::mkdir(folder.c_str(), 0700), 0);
    EXPECT_EQ(::chmod(folder.c_str(), mode), 0);  // the umask left out
    if (owner != kMe) {
      EXPECT_EQ(::chown(folder.c_str(), owner, static_cast<gid_t>(-1)), 0);
    }
    return folder;
  }
};

// Names a save into "set.xml" might once have used, or may be guessed to.
const char* const kPlantedNames[] = {"set.xml.tmp", "set.xml.saving", ".set.xml.tmp",
                                     "set.xml~", ".set.xml.swp"};

TEST_F(AtomicReplace, LinksPlantedAtTemporaryNamesAreNeverFollowed) {
  WriteText(victim_, "victim");
  for (const char* name : kPlantedNames) {
    ASSERT_EQ(::symlink(victim_.c_str(), In(name).c_str()), 0) << name;
  }
  ReplaceFileAtomically(In("set.xml"), "new");
  EXPECT_EQ(ReadText(In("set.xml")), "new");
  EXPECT_EQ(ReadText(victim_), "victim");
  std::set<std::string> expected(std::begin(kPlantedNames), std::end(kPlantedNames));
  expected.insert("set.xml");
  EXPECT_EQ(folder_.Entries(), expected);
  for (const char* name : kPlantedNames) {
    EXPECT_TRUE(std::filesystem::is_symlink(In(name))) << name;
  }
}

// A save killed before its rename leaves its temporary file; the next save
// to the same target removes those, and nothing else.
TEST_F(AtomicReplace, RemovesTheLeftoversOfKilledSavesToItsTarget) {
  const char* const kLeftovers[] = {".set.xml.0123456789az.tmp", ".set.xml.zzzzzzzzzzzz.tmp"};
  const char* const kKept[] = {
      ".other.xml.0123456789az.tmp",  // a save to another target
      ".set.xml.0123456789AZ.tmp",    // capitals: not of our naming
      ".set.xml.0123456789a.tmp",     // one character short
      ".set.xml.0123456789abc.tmp",   // one character long
      ".set.xml.0123456789az.tmp~",   "set.xml.0123456789az.tmp", ".set.xml.0123456789az.bak"};
  for (const char* name : kLeftovers) WriteText(In(name), "half a save");
  for (const char* name : kKept) WriteText(In(name), "someone's");
  // At our naming but no file a save writes: a link and a folder.
  WriteText(victim_, "victim");
  ASSERT_EQ(::symlink(victim_.c_str(), In(".set.xml.link00000000.tmp").c_str()), 0);
  ASSERT_TRUE(std::filesystem::create_directory(In(".set.xml.folder000000.tmp")));

  ReplaceFileAtomically(In("set.xml"), "new");

  std::set<std::string> expected(std::begin(kKept), std::end(kKept));
  expected.insert({"set.xml", ".set.xml.link00000000.tmp", ".set.xml.folder000000.tmp"});
  EXPECT_EQ(folder_.Entries(), expected);
  EXPECT_EQ(ReadText(In("set.xml")), "new");
  EXPECT_EQ(ReadText(victim_), "victim");
}

// The temporary file of a save still writing is locked: no leftover.
TEST_F(AtomicReplace, KeepsTheTemporaryFileOfASaveStillWriting) {
  const std::filesystem::path writing = In(".set.xml.0123456789az.tmp");
  WriteText(writing, "being written");
  const int fd = ::open(writing.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  ReplaceFileAtomically(In("set.xml"), "new");
  ::close(fd);
  EXPECT_EQ(folder_.Entries(), (std::set<std::string>{".set.xml.0123456789az.tmp", "set.xml"}));
  EXPECT_EQ(ReadText(writing), "being written");
}

TEST_F(AtomicReplace, ReplacesTheFileInsteadOfTruncatingIt) {
  WriteText(In("set.xml"), "old");
  // A second name for the old file keeps the old contents only when the
  // save writes a new file and renames it over the old one.
  ASSERT_EQ(::link(In("set.xml").c_str(), In("snapshot").c_str()), 0);
  ReplaceFileAtomically(In("set.xml"), "new");
  EXPECT_EQ(ReadText(In("set.xml")), "new");
  EXPECT_EQ(ReadText(In("snapshot")), "old");
  EXPECT_EQ(folder_.Entries(), (std::set<std::string>{"set.xml", "snapshot"}));
}

TEST_F(AtomicReplace, TargetThatIsALinkReplacesTheFileItNames) {
  WriteText(victim_, "old");
  ASSERT_EQ(::symlink(victim_.c_str(), In("set.xml").c_str()), 0);
  ReplaceFileAtomically(In("set.xml"), "new");
  EXPECT_TRUE(std::filesystem::is_symlink(In("set.xml")));
  EXPECT_EQ(ReadText(victim_), "new");
  EXPECT_EQ(folder_.Entries(), (std::set<std::string>{"set.xml"}));
  EXPECT_EQ(elsewhere_.Entries(), (std::set<std::string>{"victim"}));
}

TEST_F(AtomicReplace, RelativeDanglingLinkCreatesTheFileBesideTheLink) {
  ASSERT_EQ(::symlink("real.xml", In("set.xml").c_str()), 0);
  ReplaceFileAtomically(In("set.xml"), "new");
  EXPECT_EQ(ReadText(In("real.xml")), "new");
  EXPECT_TRUE(std::filesystem::is_symlink(In("set.xml")));
}

TEST_F(AtomicReplace, KeepsThePermissionBitsOfTheReplacedFile) {
  WriteText(In("set.xml"), "old");
  ASSERT_EQ(::chmod(In("set.xml").c_str(), 0640), 0);
  ReplaceFileAtomically(In("set.xml"), "new");
  struct stat info {};
  ASSERT_EQ(::stat(In("set.xml").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Targets that are refused, with the sentence the user reads.
struct RefusedCase {
  const char* name;
  void (*plant)(const std::filesystem::path& target);
  const char* says;  // after the target's path
};

const RefusedCase kRefused[] = {
    {"Folder", [](const std::filesystem::path& t) { std::filesystem::create_directory(t); },
     ": not a regular file"},
    {"Pipe", [](const std::filesystem::path& t) { ASSERT_EQ(::mkfifo(t.c_str(), 0600), 0); },
     ": not a regular file"},
    {"LinkToAFolder",
     [](const std::filesystem::path& t) {
       std::filesystem::create_directory(t.parent_path() / "inner");
       ASSERT_EQ(::symlink("inner", t.c_str()), 0);
     },
     ": not a regular file"},
    {"LinkLoop", [](const std::filesystem::path& t) { ASSERT_EQ(::symlink(t.c_str(), t.c_str()), 0); },
     ": Too many levels of symbolic links"},
};

class AtomicReplaceRefused : public AtomicReplace,
                             public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(AtomicReplaceRefused, RaisesAndLeavesNoTemporaryFile) {
  const std::filesystem::path target = In("set.xml");
  GetParam().plant(target);
  const std::set<std::string> before = folder_.Entries();
  const com::ComError error = RaisedBy([&] { ReplaceFileAtomically(target, "new"); });
  EXPECT_EQ(error.Number(), 75);
  EXPECT_TRUE(error.Description().ends_with(GetParam().says)) << error.Description();
  EXPECT_NE(error.Description().find(target.string()), std::string::npos) << error.Description();
  EXPECT_EQ(folder_.Entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, AtomicReplaceRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& i) { return std::string(i.param.name); });

// A link is followed only where the kernel's guard for shared folders
// would follow it: in a sticky folder anyone may write, only a link of the
// saving user or of the folder's owner. Other users are made by lchown,
// which only root may do.
constexpr uid_t kOtherUser = 4001;
constexpr uid_t kThirdUser = 4002;

struct LinkCase {
  const char* name;
  mode_t folder_mode;
  uid_t folder_owner;
  uid_t link_owner;
  bool dangling;  // the link names a file that does not exist yet
  bool followed;
};

const LinkCase kLinks[] = {
    {"OwnLinkInOwnFolder", 0700, kMe, kMe, false, true},
    {"DanglingOwnLinkInOwnFolder", 0700, kMe, kMe, true, true},
    {"OwnLinkInStickyFolder", 01777, kMe, kMe, false, true},
    {"DanglingOwnLinkInStickyFolder", 01777, kMe, kMe, true, true},
    {"OwnLinkInAnotherUsersStickyFolder", 01777, kOtherUser, kMe, false, true},
    {"FolderOwnersLinkInStickyFolder", 01777, kOtherUser, kOtherUser, false, true},
    {"AnotherUsersLinkInStickyFolder", 01777, kMe, kOtherUser, false, false},
    {"AnotherUsersDanglingLinkInStickyFolder", 01777, kMe, kOtherUser, true, false},
    {"ThirdUsersLinkInAnotherUsersStickyFolder", 01777, kOtherUser, kThirdUser, false, false},
    // Not both sticky and writable by anyone: the kernel follows these too.
    {"AnotherUsersLinkInFolderAnyoneMayWrite", 0777, kMe, kOtherUser, false, true},
    {"AnotherUsersLinkInStickyFolderOnlyItsOwnerMayWrite", 01755, kMe, kOtherUser, false, true},
};

class AtomicReplaceThroughLink : public AtomicReplace, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(AtomicReplaceThroughLink, FollowsOnlyWhereTheKernelWould) {
  const LinkCase& c = GetParam();
  if ((c.folder_owner != kMe || c.link_owner != kMe) && ::geteuid() != 0) {
    GTEST_SKIP() << "only root can give a file to another user";
  }
  const std::filesystem::path named = elsewhere_.Path() / (c.dangling ? "new.xml" : "victim");
  if (!c.dangling) WriteText(named, "victim");
  const std::filesystem::path link = Folder(c.folder_mode, c.folder_owner) / "set.xml";
  ASSERT_EQ(::symlink(named.c_str(), link.c_str()), 0);
  if (c.link_owner != kMe) {
    ASSERT_EQ(::lchown(link.c_str(), c.link_owner, static_cast<gid_t>(-1)), 0);
  }
  const std::set<std::string> before = elsewhere_.Entries();

  if (c.followed) {
    ReplaceFileAtomically(link, "new");
    EXPECT_EQ(ReadText(named), "new");
  } else {
    const com::ComError error = RaisedBy([&] { ReplaceFileAtomically(link, "new"); });
    EXPECT_EQ(error.Number(), 75);
    EXPECT_EQ(error.Description(),
              link.string() + ": a link another user put in a folder anyone may write; not followed");
    EXPECT_EQ(elsewhere_.Entries(), before);
    if (!c.dangling) {
      EXPECT_EQ(ReadText(named), "victim");
    }
  }
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::directory_iterator(link.parent_path())->path(), link) << "nothing but the link";
}

INSTANTIATE_TEST_SUITE_P(Table, AtomicReplaceThroughLink, ::testing::ValuesIn(kLinks),
                         [](const auto& i) { return std::string(i.param.name); });

// A link of the user's own that leads to another user's link in a shared
// folder is refused there, and the refusal names that second link.
TEST_F(AtomicReplace, RefusesAForeignLinkFurtherAlongTheChain) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  WriteText(victim_, "victim");
  const std::filesystem::path planted = Folder(01777, kMe) / "set.xml";
  ASSERT_EQ(::symlink(victim_.c_str(), planted.c_str()), 0);
  ASSERT_EQ(::lchown(planted.c_str(), kOtherUser, static_cast<gid_t>(-1)), 0);
  ASSERT_EQ(::symlink("shared/set.xml", In("mine.xml").c_str()), 0);

  const com::ComError error = RaisedBy([&] { ReplaceFileAtomically(In("mine.xml"), "new"); });
  EXPECT_EQ(error.Description(),
            planted.string() + ": a link another user put in a folder anyone may write; not followed");
  EXPECT_EQ(ReadText(victim_), "victim");
  EXPECT_EQ(folder_.Entries(), (std::set<std::string>{"mine.xml", "shared"}));
}

TEST_F(AtomicReplace, MissingFolderIsOneSentence) {
  const std::filesystem::path target = In("missing") / "x.xml";
  const com::ComError error = RaisedBy([&] { ReplaceFileAtomically(target, "new"); });
  EXPECT_EQ(error.Description(), "cannot write " + target.string() + ": No such file or directory");
}

TEST_F(AtomicReplace, ReadOnlyFileIsNotReplaced) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  WriteText(In("set.xml"), "old");
  ASSERT_EQ(::chmod(In("set.xml").c_str(), 0444), 0);
  const com::ComError error = RaisedBy([&] { ReplaceFileAtomically(In("set.xml"), "new"); });
  EXPECT_EQ(error.Description(), "cannot write " + In("set.xml").string() + ": Permission denied");
  EXPECT_EQ(ReadText(In("set.xml")), "old");
  EXPECT_EQ(folder_.Entries(), (std::set<std::string>{"set.xml"}));
}

}  // namespace
}  // namespace dtm::win
