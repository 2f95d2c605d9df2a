/*
 * Tests the platform layer against a real Linux file system inside a TempFolder. It covers folder
 * listing with Windows-style attribute words and sizes, the round trip between held names and
 * system names, File's open modes and locking, and folder creation and removal. It also covers
 * calendar and clock arithmetic, the --program-folder option and per-thread random numbers. The
 * later groups check PathBelow, NamedFolder and FolderCache, which must keep every access below a
 * chosen folder. Paths passed to the code under test are in the held form, with backslashes and
 * Windows-1251 text, while temp.OsChild gives the system path used to build fixtures through
 * std::filesystem and POSIX calls.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/cp1251.h"
#include "platform/file_metadata.h"
#include "platform/name_escape.h"
#include "platform/system.h"
#include "support/temp_folder.h"

namespace copier {
namespace {

using test::TempFolder;

// Returns the entry whose held name equals name exactly, or nullptr, so callers can ASSERT before
// dereferencing.
const FolderEntry* Find(const std::vector<FolderEntry>& entries, std::string_view name) {
  const auto found =
      std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.name == name; });
  return found == entries.end() ? nullptr : &*found;
}

// Eight entries, one of each kind: plain file, dot-named file, file without owner write, folder,
// dot-named folder, symbolic link, FIFO and sparse large file. In the table a leading dot adds
// 0x02 to the 0x20 a file gets or the 0x10 a folder gets, and removing owner write adds 0x01.
TEST(ListFolder, GivesWindowsAttributeWordsAndFullSizes) {
  TempFolder temp;
  temp.WriteFile("Отчёт.txt"_cpv, "12345");
  temp.WriteFile(".hidden", "");
  temp.WriteFile("locked", "");
  std::filesystem::permissions(temp.OsChild("locked"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  temp.MakeFolder("Папка"_cpv);
  temp.MakeFolder(".config");
  std::filesystem::create_symlink(temp.OsChild("Отчёт.txt"_cpv), temp.OsChild("link"));
  ASSERT_EQ(mkfifo(temp.OsChild("pipe").c_str(), 0600), 0);
  temp.WriteFile("big", "");
  // resize_file makes the file 5,000,000,000 bytes long without writing data. That is past 2^32 =
  // 4,294,967,296, so a size cut to 32 bits would show here.
  std::filesystem::resize_file(temp.OsChild("big"), 5'000'000'000);

  const auto entries = ListFolder(temp.Path(), "*");
  ASSERT_TRUE(entries);
  EXPECT_EQ(entries->size(), 8u) << "no '.' or '..'";
  const struct {
    std::string_view name;
    FileAttributes attributes;
  } expected[] = {{"Отчёт.txt"_cpv, 0x20}, {".hidden", 0x22}, {"locked", 0x21}, {"Папка"_cpv, 0x10},
                  {".config", 0x12},       {"link", 0x420},   {"pipe", 0x40},   {"big", 0x20}};
  for (const auto& [name, attributes] : expected) {
    const FolderEntry* entry = Find(*entries, name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->attributes, attributes) << name;
  }
  EXPECT_EQ(Find(*entries, "Отчёт.txt"_cpv)->size, 5);
  EXPECT_EQ(Find(*entries, "big")->size, 5'000'000'000);
}

// The mask keeps a.txt and drops b.doc. A missing folder gives a result that tests false, not an
// empty list, so a caller can tell it from an empty folder.
TEST(ListFolder, FiltersByMaskAndFailsOnMissingFolder) {
  TempFolder temp;
  temp.WriteFile("a.txt", "");
  temp.WriteFile("b.doc", "");
  const auto entries = ListFolder(temp.Path(), "*.txt");
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ(entries->front().name, "a.txt");
  EXPECT_FALSE(ListFolder(temp.Child("missing"), "*"));
}

// The names include a quote, a newline, a stray byte 0xFF and characters the code page cannot
// spell. Each must survive the whole trip: it is listed at its place in name order, SystemFromHeld
// turns its held name back into the system name, the held name opens that very file, and the held
// name deletes it.
TEST(ListFolder, EveryNameIsListedInNameOrderAndReachedByItsHeldName) {
  TempFolder temp;
  // As Windows lists them: letters of either case together, Latin before Cyrillic before the rest.
  const std::string_view in_order[] = {
      "a\"quote\"", "Café", "IMG_03.jpg", "img_34.jpg", "IMG_38.jpg", "line\nfeed",
      "x\xFF",      "Ёлка", "яблоко",     "日本",       "😀",
  };
  for (const std::string_view name : in_order) {
    // Each file holds its own name, so reading it through the held name shows which file was
    // reached.
    std::ofstream(temp.OsChild("") / name) << name;
  }
  const auto entries = ListFolder(temp.Path(), "*");
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), std::size(in_order));
  NamedFolder folder = NamedFolder::Open(temp.Path());
  for (std::size_t i = 0; i < std::size(in_order); ++i) {
    const std::string& held = (*entries)[i].name;
    EXPECT_EQ(SystemFromHeld(held), std::string(in_order[i])) << i;
    File file = File::OpenSharedForReading(temp.Child(held));
    ASSERT_TRUE(file.IsOpen()) << in_order[i];
    // 64 bytes is more than any name here; the buffer is then cut to the count Read returned.
    std::string content(64, '\0');
    content.resize(static_cast<std::size_t>(file.Read(content)));
    EXPECT_EQ(content, in_order[i]);
    file.Close();
    // Deleting each file after its check lets the emptiness test below prove that every held name
    // reached a distinct file.
    EXPECT_TRUE(DeleteFile(PathBelow{folder, "\\" + held}));
  }
  EXPECT_TRUE(std::filesystem::is_empty(temp.OsChild("")));
  // An older version wrote the undefined byte for each such character: such a path names nothing.
  EXPECT_FALSE(OsPath(temp.Child("\x98\x98")));
  EXPECT_FALSE(OsPath(temp.Child("a&#x00;b"))) << "a zero byte, even escaped, would cut the path";
}

// While a shared reader is open, a second reader gets in, but CreateExclusive and HoldExclusive
// are refused. The braces close both readers before the writer opens.
TEST(File, ReadersShareAndAWriterHoldsAlone) {
  TempFolder temp;
  temp.WriteFile("f", "old content");
  const std::string path = temp.Child("f");
  {
    File reader = File::OpenSharedForReading(path);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_TRUE(File::OpenSharedForReading(path).IsOpen());
    EXPECT_FALSE(File::CreateExclusive(path).IsOpen());
    EXPECT_FALSE(File::HoldExclusive(path).IsOpen());
  }
  EXPECT_EQ(temp.ReadFile("f"), "old content") << "a refused create must not empty the file";
  File writer = File::CreateExclusive(path);
  ASSERT_TRUE(writer.IsOpen());
  EXPECT_FALSE(File::OpenSharedForReading(path).IsOpen());
  const std::string_view text = "new";
  // Write returns the bytes written. The file then holds only "new", so CreateExclusive truncated
  // "old content" once it was allowed in.
  EXPECT_EQ(writer.Write(std::span(text.data(), text.size())), 3);
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(temp.ReadFile("f"), "new");
}

// A file to copy is read as `cp` reads it: whatever lock another program holds on it, and taking none, so
// that the other program's own locking goes on as if nothing read the file.
TEST(File, AFileToCopyIsReadUnderAnyLockAndTakesNone) {
  TempFolder temp;
  temp.WriteFile("f", "data");
  NamedFolder folder = NamedFolder::Open(temp.Path());
  // Both an exclusive and a shared flock held through another descriptor are tried.
  for (const int lock : {LOCK_EX, LOCK_SH}) {
    const int holder = open(temp.OsChild("f").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(holder, lock), 0);
    FileMetadata opened;
    File reader = File::OpenForReading(PathBelow{folder, "\\f"}, opened);
    EXPECT_TRUE(reader.IsOpen()) << lock;
    // The holder is closed before the check, so only the reader could still hold a lock. LOCK_NB
    // makes flock fail at once instead of waiting.
    close(holder);
    const int other = open(temp.OsChild("f").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0) << "the reader holds no lock";
    close(other);
  }
}

// Seek(2) and SeekForward(3) reach offset 5, so four bytes read "5678", the next read gets the
// single "9", and the one after that returns 0 at the end. Once owner write is removed,
// CreateExclusive and DeleteFile are both refused and the content stays as it was.
TEST(File, ReadsSeeksAndProtectsReadOnlyFiles) {
  TempFolder temp;
  temp.WriteFile("f", "0123456789");
  File file = File::OpenSharedForReading(temp.Child("f"));
  char buffer[4];
  ASSERT_TRUE(file.Seek(2));
  ASSERT_TRUE(file.SeekForward(3));
  EXPECT_EQ(file.Read(buffer), 4);
  EXPECT_EQ(std::string_view(buffer, 4), "5678");
  EXPECT_EQ(file.Read(buffer), 1);
  EXPECT_EQ(file.Read(buffer), 0);

  std::filesystem::permissions(temp.OsChild("f"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  EXPECT_FALSE(File::CreateExclusive(temp.Child("f")).IsOpen());
  EXPECT_FALSE(DeleteFile(temp.Child("f")));
  EXPECT_EQ(temp.ReadFile("f"), "0123456789");
}

// CreateFolder fails when the folder already exists, and RemoveFolder refuses a folder that still
// holds a file. After removal CanEnterFolder turns false.
TEST(Folders, CreateEnterRemove) {
  TempFolder temp;
  const std::string folder = temp.Child("Новая"_cpv);
  EXPECT_TRUE(CreateFolder(folder));
  EXPECT_FALSE(CreateFolder(folder));
  EXPECT_TRUE(CanEnterFolder(folder));
  temp.WriteFile("Новая\\x"_cpv, "");
  EXPECT_FALSE(RemoveFolder(folder)) << "only an empty folder goes";
  EXPECT_TRUE(DeleteFile(temp.Child("Новая\\x"_cpv)));
  EXPECT_TRUE(RemoveFolder(folder));
  EXPECT_FALSE(CanEnterFolder(folder));
}

// FromCalendar counts days from 1899-12-30 as 0.0. 2010-01-01 lies 40179 days later, and one
// minute adds 60/86400 of a day. The round trip on 2024-02-29 23:59:58.500 checks that a leap day
// and milliseconds survive.
TEST(System, CalendarConversionsAndClock) {
  EXPECT_DOUBLE_EQ(FromCalendar({1899, 12, 30}), 0.0);
  EXPECT_DOUBLE_EQ(FromCalendar({2010, 1, 1, 0, 1, 0}), 40179.0 + 60.0 / 86400.0);
  const CalendarTime t = ToCalendar(FromCalendar({2024, 2, 29, 23, 59, 58, 500}));
  EXPECT_EQ(std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond),
            std::make_tuple(2024, 2, 29, 23, 59, 58, 500));
  const DateTime before = Now();
  SleepMilliseconds(20);
  // The difference is in days, so kSecondsPerDay * 1000 turns it into milliseconds. The bounds
  // from 15 to 2000 allow for a coarse timer and a busy machine.
  const double elapsed_ms = (Now() - before) * kSecondsPerDay * 1000;
  EXPECT_GE(elapsed_ms, 15);
  EXPECT_LT(elapsed_ms, 2000);
}

TEST(System, ProgramFolderCanBeNamed) {
  // The folder of the running executable, read through /proc/self/exe and put in held form, is
  // what an empty option value must give.
  const std::string beside_the_program =
      HeldFromSystem(std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
  char program[] = "copier", option[] = "--program-folder", empty[] = "", relative[] = "program";
  char* unnamed[] = {program, nullptr};
  int argc = 1;
  // No portable marker lies beside the test programs, as none lies beside an installed program: root may
  // write their folder, but the files go to the user's data folder, which is not made yet.
  const ProgramFolderChoice installed = TakeProgramFolderOption(argc, unnamed);
  EXPECT_EQ(installed.folder, UserProgramFolder());
  EXPECT_FALSE(installed.made);
  char* named_empty[] = {program, option, empty, nullptr};
  argc = 3;
  EXPECT_EQ(TakeProgramFolderOption(argc, named_empty).folder, beside_the_program);

  TempFolder temp;
  // This makes the temporary folder current, so the relative value "program" must come back as its
  // child.
  std::filesystem::current_path(temp.OsChild(""));
  char* named_relative[] = {program, option, relative, nullptr};
  argc = 3;
  EXPECT_EQ(TakeProgramFolderOption(argc, named_relative).folder, temp.Child("program"))
      << "relative, so taken against the folder current now";
}

// Taking the option removes both it and its value from argv. argc drops from 4 to 2, "-x" moves
// down to argv[1], and argv[argc] is left null.
TEST(System, ProgramFolderOptionIsTakenOutOfTheCommandLine) {
  char program[] = "copier", option[] = "--program-folder", folder[] = "/tmp/Программа", rest[] = "-x";
  char* argv[] = {program, option, folder, rest, nullptr};
  int argc = 4;
  const ProgramFolderChoice choice = TakeProgramFolderOption(argc, argv);
  ASSERT_EQ(choice.error, "");
  EXPECT_EQ(argc, 2);
  EXPECT_STREQ(argv[1], "-x");
  EXPECT_EQ(argv[2], nullptr);
  EXPECT_EQ(choice.folder, "/tmp/Программа"_cp);

  char* incomplete[] = {program, option, nullptr};
  argc = 2;
  // An option with no value sets error rather than a folder.
  EXPECT_EQ(TakeProgramFolderOption(argc, incomplete).error, "параметру --program-folder нужно значение");

  char beyond_the_code_page[] = "/tmp/日本";
  char* named[] = {program, option, beyond_the_code_page, nullptr};
  argc = 3;
  // A name beyond the code page is accepted in escaped held form, and OsPath gives the original
  // system bytes back.
  const ProgramFolderChoice escaped = TakeProgramFolderOption(argc, named);
  EXPECT_EQ(escaped.error, "");
  EXPECT_EQ(OsPath(escaped.folder), "/tmp/日本");
}

// Temporary names drawn at the same moment by two threads, or by two runs, must not meet: each thread's
// generator is seeded by the system, not with one seed for all.
TEST(System, RandomStaysInRangeAndDiffersBetweenThreads) {
  // Draws twenty numbers below 10^9. The chance that two independently seeded threads match on all
  // of them is negligible, so equal lists mean shared seeding.
  const auto draw = [] {
    std::vector<int> numbers;
    for (int i = 0; i < 20; ++i)
      numbers.push_back(RandomBelow(1000000000));
    return numbers;
  };
  std::vector<int> other;
  std::thread([&other, &draw] { other = draw(); }).join();
  const std::vector<int> own = draw();
  EXPECT_NE(own, other);
  for (int i = 0; i < 1000; ++i) {
    const int number = RandomBelow(10);
    EXPECT_TRUE(number >= 0 && number < 10) << number;
  }
  // The range runs from 0 up to but not including the bound, so a bound of 1 leaves only 0.
  EXPECT_EQ(RandomBelow(1), 0);
}

}  // namespace
}  // namespace copier

namespace copier {
namespace {

// The tree holds a folder link and a file link that point outside, plus a link to the tree itself.
// Every path below the opened folder that passes a link, uses "..", or uses "/" is refused for
// reading, creating and deleting.
TEST(PathBelow, NoLinkBelowTheFolderIsFollowedAndNoDotDotTaken) {
  TempFolder temp;
  temp.MakeFolder("tree\\sub");
  temp.WriteFile("tree\\sub\\f.txt", "inside");
  temp.MakeFolder("outside");
  temp.WriteFile("outside\\f.txt", "outside");
  std::filesystem::create_directory_symlink("../outside", temp.OsChild("tree\\link"));
  std::filesystem::create_symlink("../outside/f.txt", temp.OsChild("tree\\file-link"));
  // The folder itself may be reached through a link: only what lies below it is guarded.
  std::filesystem::create_directory_symlink("tree", temp.OsChild("tree-link"));
  NamedFolder tree = NamedFolder::Open(temp.Child("tree"));

  EXPECT_TRUE(File::OpenForReading(PathBelow{tree, "\\sub\\f.txt"}).IsOpen());
  NamedFolder tree_link = NamedFolder::Open(temp.Child("tree-link"));
  EXPECT_TRUE(File::OpenForReading(PathBelow{tree_link, "\\sub\\f.txt"}).IsOpen());
  for (const std::string_view relative : {"\\link\\f.txt", "\\file-link", "\\sub\\..\\..\\outside\\f.txt",
                                          "\\..\\outside\\f.txt", "\\sub/../../outside/f.txt"}) {
    EXPECT_FALSE(File::OpenForReading(PathBelow{tree, relative}).IsOpen()) << relative;
    EXPECT_FALSE(File::CreateExclusive(PathBelow{tree, relative}).IsOpen()) << relative;
    EXPECT_FALSE(DeleteFile(PathBelow{tree, relative})) << relative;
  }
  // Creating folders is refused the same way, through a link or "..".
  EXPECT_EQ(CreateFolderPathBelow(PathBelow{tree, "\\link\\new"}), FolderCreation::Failed);
  EXPECT_EQ(CreateFolderPathBelow(PathBelow{tree, "\\..\\new"}), FolderCreation::Failed);
  EXPECT_EQ(temp.ReadFile("outside\\f.txt"), "outside");
  // Exactly one entry left in outside shows nothing was created there, and the file link is still
  // a link, so the refused delete did not remove it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.OsChild("outside")),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_TRUE(std::filesystem::is_symlink(temp.OsChild("tree\\file-link")));

  // Ordinary nested creation reports Created the first time and Existed the second, and a file can
  // then be made and deleted inside.
  EXPECT_EQ(CreateFolderPathBelow(PathBelow{tree, "\\a\\b\\c"}), FolderCreation::Created);
  EXPECT_EQ(CreateFolderPathBelow(PathBelow{tree, "\\a\\b\\c"}), FolderCreation::Existed);
  File created = File::CreateExclusive(PathBelow{tree, "\\a\\b\\c\\new.txt"});
  ASSERT_TRUE(created.IsOpen());
  created.Close();
  EXPECT_TRUE(DeleteFile(PathBelow{tree, "\\a\\b\\c\\new.txt"}));
  EXPECT_FALSE(std::filesystem::exists(temp.OsChild("tree\\a\\b\\c\\new.txt")));
}

// The destination is opened while missing; another run then makes it. CreateMissing must report
// Existed rather than fail, and keep doing so when asked again.
TEST(NamedFolder, AFolderMadeMeanwhileByAnotherRunIsAsGoodAsOneMadeHere) {
  TempFolder temp;
  temp.MakeFolder("outside");
  NamedFolder destination = NamedFolder::Open(temp.TypedPath("dst/deeper"));
  ASSERT_TRUE(destination.IsMissing());
  temp.MakeFolder("dst\\deeper\\made");  // by another run, after this one opened its folder
  EXPECT_EQ(destination.CreateMissing(), FolderCreation::Existed);
  EXPECT_EQ(destination.CreateMissing(), FolderCreation::Existed);
  temp.WriteFile("dst\\deeper\\file", "");
  std::filesystem::create_directory_symlink("../../outside", temp.OsChild("dst\\deeper\\link"));
  const struct {
    std::string_view relative;
    FolderCreation expected;
  } cases[] = {
      {"\\made", FolderCreation::Existed},      {"\\made\\new", FolderCreation::Created},
      {"\\made\\new", FolderCreation::Existed}, {"\\file\\new", FolderCreation::Failed},
      {"\\link\\new", FolderCreation::Failed},  {"\\file", FolderCreation::Failed},
  };
  // Paths under a file, through a link, or naming a file itself fail. The link leads to outside,
  // which must stay empty.
  for (const auto& c : cases)
    EXPECT_EQ(CreateFolderPathBelow(PathBelow{destination, c.relative}), c.expected) << c.relative;
  EXPECT_TRUE(std::filesystem::is_empty(temp.OsChild("outside")));
}

// LiesWithin must judge the folder reached rather than the spelling, so a path through a link to
// src or through "../src" lies inside, and so does one below src that does not exist yet.
// NamesNonFolder is true when the path, or a part before its end, is a file.
TEST(NamedFolder, TellsAFolderInsideAnotherHoweverItIsSpelt) {
  TempFolder temp;
  temp.MakeFolder("src\\inner");
  temp.MakeFolder("other");
  temp.WriteFile("file", "");
  std::filesystem::create_directory_symlink("src", temp.OsChild("link"));
  const NamedFolder source = NamedFolder::Open(temp.TypedPath("src"));
  const struct {
    std::string path;
    bool inside, names_non_folder;
  } cases[] = {
      {temp.TypedPath("src"), true, false},
      {temp.TypedPath("src/inner"), true, false},
      {temp.TypedPath("src/new/deeper"), true, false},
      {temp.TypedPath("link/new"), true, false},
      {temp.TypedPath("other/../src/x"), true, false},
      {temp.TypedPath("other"), false, false},
      {temp.TypedPath("new"), false, false},
      {temp.TypedPath("file"), false, true},
      {temp.TypedPath("file/new"), false, true},
  };
  for (const auto& c : cases) {
    const NamedFolder folder = NamedFolder::Open(c.path);
    EXPECT_EQ(folder.LiesWithin(source), c.inside) << c.path;
    EXPECT_EQ(folder.NamesNonFolder(), c.names_non_folder) << c.path;
  }
}

// CreateNew refuses a taken file, a folder, a link to a file and a dangling link. Following the
// dangling link would have made "nowhere" outside the tree.
TEST(File, ANewFileIsNeverMadeWhereTheNameIsTaken) {
  TempFolder temp;
  temp.MakeFolder("tree\\taken-by-folder");
  temp.WriteFile("tree\\taken", "keep me");
  temp.WriteFile("outside", "outside");
  std::filesystem::create_symlink("../outside", temp.OsChild("tree\\link"));
  std::filesystem::create_symlink("../nowhere", temp.OsChild("tree\\dangling"));
  NamedFolder tree = NamedFolder::Open(temp.Child("tree"));
  for (const std::string_view relative : {"\\taken", "\\taken-by-folder", "\\link", "\\dangling"}) {
    EXPECT_FALSE(File::CreateNew(PathBelow{tree, relative}).IsOpen()) << relative;
  }
  EXPECT_EQ(temp.ReadFile("tree\\taken"), "keep me");
  EXPECT_EQ(temp.ReadFile("outside"), "outside");
  EXPECT_FALSE(std::filesystem::exists(temp.OsChild("nowhere")));

  File created = File::CreateNew(PathBelow{tree, "\\new"});
  ASSERT_TRUE(created.IsOpen());
  EXPECT_FALSE(File::OpenSharedForReading(temp.Child("tree\\new")).IsOpen()) << "held alone";
  const std::string_view text = "new";
  EXPECT_EQ(created.Write(std::span(text.data(), text.size())), 3);
  EXPECT_TRUE(created.Close());
  EXPECT_EQ(temp.ReadFile("tree\\new"), "new");
}

// CopyTo starts at the source's current position: after Seek(2) it copies "23456" and leaves the
// position at 7, so Read then gets the three bytes "789". At the end of the source CopyTo returns
// 0.
TEST(File, KernelCopyMovesBytesAndBothPositions) {
  TempFolder temp;
  temp.WriteFile("source", "0123456789");
  File source = File::OpenSharedForReading(temp.Child("source"));
  File target = File::CreateExclusive(temp.Child("target"));
  ASSERT_TRUE(source.Seek(2));
  EXPECT_EQ(source.CopyTo(target, 5), 5);
  char rest[8];
  EXPECT_EQ(source.Read(rest), 3);
  EXPECT_EQ(source.CopyTo(target, 5), 0) << "at the end";
  EXPECT_TRUE(target.Close());
  EXPECT_EQ(temp.ReadFile("target"), "23456");
}

}  // namespace
}  // namespace copier

namespace copier {
namespace {

// With a FolderCache, the folder opened for one path is kept for the next path in the same folder.
// LookUp tells a missing entry apart from a missing folder.
TEST(PathBelow, AKeptFolderServesTheNextFileUntilItIsRemoved) {
  TempFolder temp;
  temp.MakeFolder("tree\\a\\b");
  temp.WriteFile("tree\\a\\b\\x.txt", "x");
  temp.WriteFile("tree\\a\\b\\y.txt", "y");
  NamedFolder tree = NamedFolder::Open(temp.Child("tree"));
  FolderCache cache;
  EXPECT_TRUE(File::OpenForReading(PathBelow{tree, "\\a\\b\\x.txt", &cache}).IsOpen());
  EXPECT_TRUE(File::OpenForReading(PathBelow{tree, "\\a\\b\\y.txt", &cache}).IsOpen());
  EXPECT_FALSE(File::OpenForReading(PathBelow{tree, "\\a\\b\\z.txt", &cache}).IsOpen());

  EXPECT_TRUE(LookUp(PathBelow{tree, "\\a\\b\\z.txt", &cache}).folder_exists);
  EXPECT_FALSE(LookUp(PathBelow{tree, "\\a\\b\\z.txt", &cache}).entry.has_value());
  EXPECT_TRUE(LookUp(PathBelow{tree, "\\a\\b\\y.txt", &cache}).entry.has_value());
  EXPECT_TRUE(AttributesOf(PathBelow{tree, "\\a\\b\\y.txt", &cache}).has_value());
  // A name spelt after the kept folder's own spelling never climbs out of it, and a path whose last part
  // is no plain name leaves the folder its spelling names kept for the next path.
  temp.WriteFile("tree\\a\\above.txt", "a");
  // A ".." part, or an escaped slash that would make the last part climb, is refused even with a
  // kept folder. An escaped slash alone as the last part names the folder b itself.
  for (const std::string_view climbing : {"\\a\\b\\..", "\\a\\b\\..&#x2F;above.txt"})
    EXPECT_FALSE(AttributesOf(PathBelow{tree, climbing, &cache}).has_value()) << climbing;
  EXPECT_TRUE(AttributesOf(PathBelow{tree, "\\a\\b\\&#x2F;", &cache}).has_value()) << "the folder b itself";
  EXPECT_TRUE(LookUp(PathBelow{tree, "\\a\\b\\y.txt", &cache}).entry.has_value());

  // The kept folder is gone and another stands in its place: the next file is looked up there.
  std::filesystem::remove_all(temp.OsChild("tree\\a\\b"));
  EXPECT_FALSE(LookUp(PathBelow{tree, "\\a\\b\\z.txt", &cache}).folder_exists);
  EXPECT_FALSE(AttributesOf(PathBelow{tree, "\\a\\b\\y.txt", &cache}).has_value());
  temp.MakeFolder("tree\\a\\b");
  temp.WriteFile("tree\\a\\b\\z.txt", "z");
  EXPECT_TRUE(LookUp(PathBelow{tree, "\\a\\b\\z.txt", &cache}).entry.has_value());
  EXPECT_TRUE(File::OpenForReading(PathBelow{tree, "\\a\\b\\z.txt", &cache}).IsOpen());
  File created = File::CreateExclusive(PathBelow{tree, "\\a\\new.txt", &cache});
  EXPECT_TRUE(created.IsOpen());
  EXPECT_TRUE(std::filesystem::exists(temp.OsChild("tree\\a\\new.txt")));
}

}  // namespace
}  // namespace copier
