// Reading the star data file: the rules that break real files, the failures
// with their record and line, and the shipped star list.

#include "messages/describe_failure.h"
#include "files/star_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "star_records.h"
#include "support/temp_folder.h"

namespace dravo {
namespace {

using namespace std::string_literals;
using testing::TempFolder;
using testing::WriteFile;

// Feeds star lists to the reader, as bytes in memory and as files on disk, and checks the stars,
// the line each record begins on and the failure's kind, record and line. A failed read still
// hands back the complete records before the defect, so many tests look at the table and the error
// together. Inputs that should read alike are judged against one reference star by ExpectTwAnd,
// and messages go through DescribeStarFileError. Fixtures come from the folder in DRAVO_TEST_DATA;
// without it the path is relative, and the tests must run from the folder that holds tests/data.
std::string DataPath(const std::string& name) {
  const char* root = std::getenv("DRAVO_TEST_DATA");
  return std::string(root ? root : "tests/data") + "/files/" + name;
}

// The comparisons are exact, so the reader must give the same double as the compiler does for the
// literal. Callers check the star count first, because they index the table to get the star.
void ExpectTwAnd(const StarEntry& star) {
  EXPECT_EQ(star.Name, "TW And");
  EXPECT_EQ(star.RaSexagesimal, 0.031823);
  EXPECT_EQ(star.DecSexagesimal, 32.50451);
  EXPECT_EQ(star.Epoch, 52501.8802);
  EXPECT_EQ(star.Period, 4.1227286);
}

TEST(ReadStarBytes, TwoRecords) {
  const StarFileResult result = ReadStarBytes(kHeadings + kTwAnd + kTvCas, "list.csv");
  ASSERT_TRUE(result.ok) << DescribeStarFileError(result.error);
  ASSERT_EQ(result.table.StarCount(), 2u);
  ExpectTwAnd(result.table.stars[0]);
  EXPECT_EQ(result.table.stars[1].Name, "TV Cas");
  EXPECT_EQ(result.table.stars[1].Period, 1.8125917);
  // The two heading lines count, so record n of a file with one record per line stands on line n +
  // 2.
  EXPECT_EQ(result.table.recordLines, (std::vector<std::size_t>{3, 4}));
}

// Line ends and bytes that must not change what is read.
TEST(ReadStarBytes, SameStarsWhateverTheLineEnds) {
  struct Case {
    const char* why;
    std::string bytes;
  };
  // The bytes are std::string because one case holds NULs: the s suffix keeps the text beyond
  // them, and the literal is split after the second \0 because "\01" would be read as one octal
  // escape. Everything from 1Ah on is ignored, and a line end closes an item just as a comma does.
  const Case cases[] = {
      {"CR-only line ends", "h1\rh2\rTW And,0.031823,32.50451,52501.8802,4.1227286\r"},
      {"trailing 1Ah", kHeadings + kTwAnd + "\x1a"},
      {"1Ah then junk", kHeadings + kTwAnd + "\x1a" + "junk,\r\n\r\n"},
      {"no line end after the last record", kHeadings + "TW And,0.031823,32.50451,52501.8802,4.1227286"},
      {"NUL bytes dropped", kHeadings + "TW\0 And,0.03\0" "1823,32.50451,52501.8802,4.1227286\r\n"s},
      {"blanks around the unquoted name and the numbers",
       kHeadings + "   TW And   ,  0.031823 , 32.50451,52501.8802 ,4.1227286  \r\n"},
      {"the record spread over lines: items are a stream",
       kHeadings + "TW And\r\n0.031823\r\n32.50451,52501.8802\r4.1227286\r\n"},
  };
  // An ASSERT that fails leaves the whole test, so the cases after it do not run; the trace says
  // which case it was.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const StarFileResult result = ReadStarBytes(c.bytes, "list.csv");
    ASSERT_TRUE(result.ok) << DescribeStarFileError(result.error);
    ASSERT_EQ(result.table.StarCount(), 1u);
    ExpectTwAnd(result.table.stars[0]);
  }
}

TEST(ReadStarBytes, ItemRulesShapeTheFields) {
  {
    SCOPED_TRACE("a quoted name keeps its comma and its blanks");
    const StarFileResult r =
        ReadStarBytes(kHeadings + "\"  V Pup, bright \",7.5821,-49.1443,48358.4095,1.4544859\r\n", "f");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.table.StarCount(), 1u);
    EXPECT_EQ(r.table.stars[0].Name, "  V Pup, bright ");
    EXPECT_EQ(r.table.stars[0].DecSexagesimal, -49.1443);
  }
  {
    SCOPED_TRACE("the same name unquoted shifts every field by one item");
    const StarFileResult r = ReadStarBytes(
        kHeadings + "V Pup, bright,7.5821,-49.1443,48358.4095,1.4544859\r\n" + kTvCas, "f");
    ASSERT_FALSE(r.ok);
    // The read failed, yet the two records completed before the failure stay in the table.
    ASSERT_EQ(r.table.StarCount(), 2u);
    // The two lines hold twelve items in place of ten. The first record takes V Pup, bright,
    // 7.5821, -49.1443 and 48358.4095; the second starts at 1.4544859 and takes TV, Cas, 0.191874
    // and 59.08206. Two items are left for a third record, which needs five.
    const StarEntry& first = r.table.stars[0];
    EXPECT_EQ(first.Name, "V Pup");
    EXPECT_EQ(first.RaSexagesimal, 0);  // "bright"
    EXPECT_EQ(first.DecSexagesimal, 7.5821);
    EXPECT_EQ(first.Period, 48358.4095);
    const StarEntry& second = r.table.stars[1];
    EXPECT_EQ(second.Name, "1.4544859");
    EXPECT_EQ(second.RaSexagesimal, 0);   // "TV": a number item ends at a blank
    EXPECT_EQ(second.DecSexagesimal, 0);  // "Cas"
    EXPECT_EQ(second.Period, 59.08206);
    EXPECT_EQ(r.error.failure, ReadFailure::InputPastEnd);
    EXPECT_EQ(r.error.record, 3u);  // "52501.7271" begins a third record that never ends
  }
  {
    SCOPED_TRACE("a quoted number reads 0");
    const StarFileResult r =
        ReadStarBytes(kHeadings + "TW And,\"0.031823\",32.50451,52501.8802,4.1227286\r\n", "f");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.table.stars[0].RaSexagesimal, 0);
    // The quoted item still counts as one item, so the fields after it stay in place.
    EXPECT_EQ(r.table.stars[0].DecSexagesimal, 32.50451);
  }
  {
    SCOPED_TRACE("a number item ends at a blank: 0.03 1823 is two items, and the fields shift");
    // The TV Cas line is needed to fill the second record, which begins with the left-over
    // 4.1227286; without it only one star would be complete.
    const StarFileResult r =
        ReadStarBytes(kHeadings + "TW And,0.03 1823,32.50451,52501.8802,4.1227286\r\n" + kTvCas, "f");
    ASSERT_EQ(r.table.StarCount(), 2u);
    EXPECT_EQ(r.table.stars[0].RaSexagesimal, 0.03);
    EXPECT_EQ(r.table.stars[0].DecSexagesimal, 1823);
    EXPECT_EQ(r.table.stars[0].Period, 52501.8802);
    EXPECT_EQ(r.table.stars[1].Name, "4.1227286");
    EXPECT_FALSE(r.ok);
  }
}

TEST(ReadStarBytes, FailuresNameRecordAndLine) {
  struct Case {
    const char* why;
    std::string bytes;
    ReadFailure failure;
    std::size_t record;
    std::size_t line;
    std::size_t starsBefore;
  };
  constexpr ReadFailure kEnd = ReadFailure::InputPastEnd;
  const Case cases[] = {
      {"empty file", "", kEnd, 0, 1, 0},
      {"one line only", "h1\r\n", kEnd, 0, 2, 0},
      {"CR LF headings, then LF alone: the fields run on and the second record is cut short",
       kHeadings + "A,1,2,3,4\nB,1,2,3,4\n", kEnd, 2, 3, 1},
      {"an empty line after the last record", kHeadings + kTwAnd + kTvCas + "\r\n", kEnd, 3, 5, 2},
      {"a line of blanks after the last record", kHeadings + kTwAnd + "    \r\n", kEnd, 2, 4, 1},
      {"NUL after the last record", kHeadings + kTwAnd + "\0"s, kEnd, 2, 4, 1},
      {"the last record has four items", kHeadings + kTwAnd + "TV Cas,0.191874,59.08206,52501.7271\r\n",
       kEnd, 2, 4, 1},
      {"the last record has only a name", kHeadings + kTwAnd + "TV Cas", kEnd, 2, 4, 1},
      {"a period beyond the double range", kHeadings + kTwAnd + "TV Cas,0.19,59.08,52501.7,1e309\r\n",
       ReadFailure::Overflow, 2, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const StarFileResult r = ReadStarBytes(c.bytes, "DravoLst.csv");
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error.failure, c.failure);
    EXPECT_EQ(r.error.record, c.record);
    EXPECT_EQ(r.error.line, c.line);
    EXPECT_EQ(r.error.fileName, "DravoLst.csv");
    EXPECT_EQ(r.table.StarCount(), c.starsBefore);
    // The case is picked by the first letter of its description. A new case may begin with a
    // capital C only if it too mixes CR LF with LF alone.
    EXPECT_EQ(r.error.lineFeedsAlone, c.why[0] == 'C') << "only the file that mixes CR LF and LF alone";
  }
}

// A file written with LF alone (no CR anywhere) is read with LF as its line
// end, line numbers included; a file that mixes the two keeps the CR rule.
TEST(ReadStarBytes, LineFeedAloneEndsTheLinesOfAFileWithoutCr) {
  // The headings are written out here because kHeadings contains CR, which would turn off the LF
  // rule for the whole file.
  const std::string lf = "Eclipsing binaries\nName, RA, Dec, Epoch, Period\n"
                         "TW And,0.031823,32.50451,52501.8802,4.1227286\n"
                         "\"bet Per, Algol\",3.081013,40.57204,55528.105,2.867326\n";
  const StarFileResult r = ReadStarBytes(lf, "f");
  ASSERT_TRUE(r.ok) << DescribeStarFileError(r.error);
  ASSERT_EQ(r.table.StarCount(), 2u);
  EXPECT_EQ(r.table.stars[0].Name, "TW And");
  EXPECT_EQ(r.table.stars[0].Period, 4.1227286);
  EXPECT_EQ(r.table.stars[1].Name, "bet Per, Algol");
  EXPECT_EQ(r.table.stars[1].Epoch, 55528.105);
  EXPECT_EQ(r.table.recordLines, (std::vector<std::size_t>{3, 4}));

  // A defect in an LF file is placed on the line the editor shows.
  const StarFileResult blank = ReadStarBytes(lf + "\n", "DravoLst.csv");
  ASSERT_FALSE(blank.ok);
  EXPECT_EQ(blank.error.record, 3u);
  EXPECT_EQ(blank.error.line, 5u);
  // The flag marks only LFs that were not taken as line ends; here each of them was.
  EXPECT_FALSE(blank.error.lineFeedsAlone);
  EXPECT_EQ(DescribeStarFileError(blank.error),
            "Star file \"DravoLst.csv\", record 3 (line 5): Input past end of file");

  // Mixed: CR LF headings over LF records. The message says what to do.
  const StarFileResult mixed = ReadStarBytes(kHeadings + "A,1,2,3,4\nB,1,2,3,4\n", "mixed.csv");
  ASSERT_FALSE(mixed.ok);
  EXPECT_TRUE(mixed.error.lineFeedsAlone);
  EXPECT_EQ(DescribeStarFileError(mixed.error),
            "Star file \"mixed.csv\", record 2 (line 3): Input past end of file; some lines end in LF alone: "
            "save it with CR LF line ends");
}

// Names saved as UTF-8 by an editor of today are read into code page 437;
// a file that is not valid UTF-8 is code page 437 as it stands.
TEST(ReadStarBytes, Utf8FileIsReadIntoCodePage437) {
  struct Case {
    const char* why;
    std::string bytes;
    std::string name;
  };
  // The choice between UTF-8 and code page 437 is made once for the whole file, so one bad
  // sequence leaves even a valid beta as its two bytes. The eighth note is the glyph of code 0Dh;
  // stored as that byte it would put a CR into the name, so it becomes a question mark. The
  // overlong C1 81 would decode to 41h, the letter A, if it were accepted.
  const Case cases[] = {
      {"beta in UTF-8", kHeadings + "\xCE\xB2 Per,3.081013,40.57204,55528.105,2.867326\r\n", "\xE1 Per"},
      {"a byte-order mark and an accented name in an LF file",
       "\xEF\xBB\xBFh1\nh2\nD\xC3\xB6rfer,1.0,2.0,52500,1.5\n", "D\x94rfer"},
      {"characters the code page lacks, and the eighth note (a CR glyph)",
       kHeadings + "\xE2\x82\xAC\xF0\x9F\x8C\x9F \xE2\x99\xAA,1.0,2.0,52500,1.5\r\n", "?? ?"},
      {"code page 437 already: 0xE1 alone is no UTF-8", kHeadings + "\xE1 Per,1.0,2.0,52500,1.5\r\n", "\xE1 Per"},
      {"one bad sequence keeps the whole file as it is",
       kHeadings + "\xCE\xB2 Per,1.0,2.0,52500,1.5\r\n\xE1 Cas,1.0,2.0,52500,1.5\r\n", "\xCE\xB2 Per"},
      {"an overlong form is no UTF-8", kHeadings + "\xC1\x81,1.0,2.0,52500,1.5\r\n", "\xC1\x81"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const StarFileResult r = ReadStarBytes(c.bytes, "f");
    ASSERT_TRUE(r.ok) << DescribeStarFileError(r.error);
    EXPECT_EQ(r.table.stars[0].Name, c.name);
  }
}

// A text that ends right after the second heading is a valid empty list; an end before that
// heading is complete is a failure.
TEST(ReadStarBytes, HeadingsOnlyGiveNoStars) {
  const StarFileResult r = ReadStarBytes(kHeadings, "f");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.table.StarCount(), 0u);
}

TEST(DescribeStarFileError, Messages) {
  // Errors are built by hand so that the wording can be checked without provoking a real I/O
  // failure.
  auto error = [](ReadFailure failure, std::size_t record, std::size_t line, int err = 0,
                  std::string reason = "") {
    StarFileError e;
    e.failure = failure;
    e.fileName = "DravoLst.csv";
    e.record = record;
    e.line = line;
    e.systemError = err;
    e.systemReason = std::move(reason);
    return e;
  };
  EXPECT_EQ(DescribeStarFileError(error(ReadFailure::InputPastEnd, 12, 14)),
            "Star file \"DravoLst.csv\", record 12 (line 14): Input past end of file");
  EXPECT_EQ(DescribeStarFileError(error(ReadFailure::Overflow, 3, 5)),
            "Star file \"DravoLst.csv\", record 3 (line 5): Overflow");
  EXPECT_EQ(DescribeStarFileError(error(ReadFailure::InputPastEnd, 0, 2)),
            "Star file \"DravoLst.csv\", heading line 2: Input past end of file");
  // The wording follows the error number here: the system's own reason is passed in but does not
  // appear.
  EXPECT_EQ(DescribeStarFileError(error(ReadFailure::CannotOpen, 0, 0, ENOENT, "No such file or directory")),
            "Star file \"DravoLst.csv\" cannot be opened: File not found");
  EXPECT_EQ(DescribeStarFileError(error(ReadFailure::CannotOpen, 0, 0, EACCES, "Permission denied")),
            "Star file \"DravoLst.csv\" cannot be opened: Permission denied");
  EXPECT_EQ(DescribeStarFileError(error(ReadFailure::ReadError, 0, 0, EIO, "Input/output error")),
            "Star file \"DravoLst.csv\" could not be read: Input/output error");
  // Six-digit record and line numbers bring this message to 77 characters, so a longer wording has
  // little room.
  const std::string longest =
      DescribeStarFileError(error(ReadFailure::InputPastEnd, 100000, 100002));
  EXPECT_LT(longest.size(), 80u) << longest;
}

// Each fixture has one defect; its first line says which.
TEST(ReadStarFile, Fixtures) {
  struct Case {
    const char* file;
    bool ok;
    std::size_t stars;
    ReadFailure failure;
    std::size_t record;
    std::size_t line;
  };
  constexpr ReadFailure kEnd = ReadFailure::InputPastEnd;
  const Case cases[] = {
      {"empty_line_at_end.csv", false, 2, kEnd, 3, 5},
      {"blank_line_at_end.csv", false, 2, kEnd, 3, 5},
      {"short_last_record.csv", false, 1, kEnd, 2, 4},
      {"lf_line_ends.csv", true, 2, kEnd, 0, 0},
      {"overflow_epoch.csv", false, 1, ReadFailure::Overflow, 2, 4},
      {"unquoted_comma_name.csv", false, 2, kEnd, 3, 4},
      {"one_line.csv", false, 0, kEnd, 0, 2},
      {"headings_only.csv", true, 0, kEnd, 0, 0},
      {"ctrl_z_end.csv", true, 2, kEnd, 0, 0},
      {"cr_line_ends.csv", true, 2, kEnd, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const StarFileResult r = ReadStarFile(DataPath(c.file), c.file);
    EXPECT_EQ(r.ok, c.ok) << DescribeStarFileError(r.error);
    EXPECT_EQ(r.table.StarCount(), c.stars);
    if (!c.ok) {
      EXPECT_EQ(r.error.failure, c.failure);
      EXPECT_EQ(r.error.record, c.record);
      EXPECT_EQ(r.error.line, c.line);
    }
  }
}

TEST(ReadStarFile, ShippedListReadsWhole) {
  const char* source = std::getenv("DRAVO_SOURCE_DIR");
  // Without DRAVO_SOURCE_DIR the root is three folders above the fixtures:
  // tests/data/files/../../.. is the folder that holds tests.
  const std::string root = source ? std::string(source) : DataPath("../../..");
  const std::string path = root + "/data/DravoLst.csv";
  const StarFileResult r = ReadStarFile(path, "DravoLst.csv");
  ASSERT_TRUE(r.ok) << DescribeStarFileError(r.error);
  // The count and the first star are fixed here, so a change to the shipped list must be made in
  // this test as well.
  ASSERT_EQ(r.table.StarCount(), 96u);
  ExpectTwAnd(r.table.stars[0]);
  for (const StarEntry& star : r.table.stars) {
    SCOPED_TRACE(star.Name);
    EXPECT_FALSE(star.Name.empty());
    EXPECT_GT(star.Period, 0);
    // This bound also catches shifted fields: the unquoted V Pup record above would have -49.1443
    // as its epoch, though its name and period would pass.
    EXPECT_GT(star.Epoch, 15000);  // reduced Julian dates, after 1900
  }
}

TEST(ReadStarFile, CannotOpen) {
  TempFolder dir;
  {
    SCOPED_TRACE("missing file");
    const StarFileResult r = ReadStarFile(dir / "nothing.csv", "NOTHING.csv");
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error.failure, ReadFailure::CannotOpen);
    EXPECT_EQ(r.error.systemError, ENOENT);
    EXPECT_EQ(r.error.systemReason, "No such file or directory");
    EXPECT_EQ(DescribeStarFileError(r.error),
              "Star file \"NOTHING.csv\" cannot be opened: File not found");
  }
  {
    SCOPED_TRACE("a folder");
    // On Linux a folder opens for reading and only the read fails; the reader must still report it
    // as CannotOpen, not as ReadError.
    const StarFileResult r = ReadStarFile(dir.Path(), "STARS");
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error.failure, ReadFailure::CannotOpen);
    EXPECT_EQ(r.error.systemReason, "Is a directory");
  }
  {
    SCOPED_TRACE("a FIFO with no writer: refused at once, no wait");
    // A plain blocking open of a FIFO waits for a writer, so if the reader lost this check the
    // test would hang and not fail.
    ASSERT_EQ(::mkfifo((dir / "pipe.csv").c_str(), 0600), 0);
    const StarFileResult r = ReadStarFile(dir / "pipe.csv", "PIPE.csv");
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error.failure, ReadFailure::CannotOpen);
    EXPECT_EQ(DescribeStarFileError(r.error),
              "Star file \"PIPE.csv\" cannot be opened: Not a regular file");
  }
}

TEST(ReadStarFile, FindsTheFileInAnyCase) {
  TempFolder dir;
  WriteFile(dir / "mystars.csv", kHeadings + kTwAnd);
  // Where file names are case-sensitive this exact name does not exist, and the reader has to find
  // the other spelling. Elsewhere the open succeeds directly and the search is not exercised.
  const StarFileResult r = ReadStarFile(dir / "MYSTARS.CSV", "MYSTARS.CSV");
  ASSERT_TRUE(r.ok) << DescribeStarFileError(r.error);
  EXPECT_EQ(r.table.StarCount(), 1u);
}

}  // namespace
}  // namespace dravo
