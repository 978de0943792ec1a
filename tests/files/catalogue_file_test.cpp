// Reading observers' star catalogues with a header row: the shapes real
// exports come in, skipped rows and their messages, file-level failures,
// and input that must stay linear.

#include "files/catalogue_file.h"
#include "messages/catalogue_messages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "algol_reference.h"
#include "support/temp_folder.h"

namespace dravo {
namespace {

using testing::TempFolder;
using testing::WriteFile;

// --- Real-world shapes: Algol, however it is written ------------------------

TEST(CatalogueFile, ShapesOfRealExports) {
  // Position, epoch and period are not fields here because every case must come out as the same
  // Algol constants. What differs from case to case is the name, and what the header says about
  // the time frame and the unit of right ascension.
  struct Case {
    const char* label;
    std::string csv;
    std::string name;
    EpochTimeFrame frame;
    RaUnitSource raUnit;
  };
  // The reported unit concerns decimal values: "3h08m10.13s" under a bare "RA" still gives
  // AssumedDegrees, yet reads as 3.136 hours because its own form says so. The time frame follows
  // the epoch column's name, so HJD0 gives Heliocentric, BJD0 Barycentric, and T0 or a plain epoch
  // Unstated. Surplus fields are accepted while they are empty: the padded row has seven fields
  // under a five-column header and raises no problem, and the line of commas alone yields neither
  // a star nor a problem.
  const Case cases[] = {
      {"decimal degrees, lower-case header",
       "name,ra,dec,epoch,period\nAlgol,47.0422083,40.9556667,55528.105,2.867326\n", "Algol",
       EpochTimeFrame::Unstated, RaUnitSource::AssumedDegrees},
      {"reordered, aliases, extra columns, sexagesimal",
       "Period,Vmag,DEJ2000,Star,RAJ2000,HJD0,Notes\n"
       "2.867326,2.12,+40 57 20.4,bet Per,03 08 10.13,2455528.105,EA/SD\n",
       "bet Per", EpochTimeFrame::Heliocentric, RaUnitSource::AssumedDegrees},
      {"colons and letters, upper-case aliases",
       "ID,RA,DECJ2000,T0,P\nAlgol,3h08m10.13s,+40:57:20.4,2455528.105,2.867326\n", "Algol",
       EpochTimeFrame::Unstated, RaUnitSource::AssumedDegrees},
      {"right ascension in hours by its unit",
       "Name , RA (h) , Dec (deg) , Epoch (HJD) , Period (d)\n"
       "Algol,3.1361472,40.9556667,55528.105,2.867326\n",
       "Algol", EpochTimeFrame::Heliocentric, RaUnitSource::StatedHours},
      {"ra_hours and ra_deg spellings",
       "name,ra_hours,dec,epoch,period\nAlgol,3.1361472,40.9556667,55528.105,2.867326\n",
       "Algol", EpochTimeFrame::Unstated, RaUnitSource::StatedHours},
      {"VizieR-style decimal columns",
       "Name,RAdeg,DEdeg,BJD0,Period\nAlgol,47.0422083,40.9556667,2455528.105,2.867326\n",
       "Algol", EpochTimeFrame::Barycentric, RaUnitSource::StatedDegrees},
      {"byte order mark and CR LF",
       "\xEF\xBB\xBFname,ra,dec,epoch,period\r\nAlgol,47.0422083,40.9556667,55528.105,2.867326\r\n",
       "Algol", EpochTimeFrame::Unstated, RaUnitSource::AssumedDegrees},
      {"CR alone, no final line end",
       "name,ra,dec,epoch,period\rAlgol,47.0422083,40.9556667,55528.105,2.867326", "Algol",
       EpochTimeFrame::Unstated, RaUnitSource::AssumedDegrees},
      {"quoted name with a comma and doubled quotes",
       "name,ra,dec,epoch,period\n\"bet Per, \"\"Algol\"\"\",47.0422083,40.9556667,55528.105,2.867326\n",
       "bet Per, \"Algol\"", EpochTimeFrame::Unstated, RaUnitSource::AssumedDegrees},
      {"quoted values, blank lines, spreadsheet padding",
       "\n\nname,ra,dec,epoch,period\n\n  \n"
       "  Algol  , \"03 08 10.13\" ,\"+40 57 20.4\",55528.105,2.867326,,\n,,,,\n",
       "Algol", EpochTimeFrame::Unstated, RaUnitSource::AssumedDegrees},
      {"UTF-8 name kept", "name,ra,dec,epoch,period\n\xCE\xB2 Per,03 08 10.13,+40 57 20.4,55528.105,2.867326\n",
       "\xCE\xB2 Per", EpochTimeFrame::Unstated, RaUnitSource::AssumedDegrees},
      {"epochs relative to 2450000, barycentric",
       "name,ra,dec,\"T0 (BJD_TDB-2450000)\",period\nAlgol,03 08 10.13,+40 57 20.4,5528.105,2.867326\n",
       "Algol", EpochTimeFrame::Barycentric, RaUnitSource::AssumedDegrees},
      {"modified Julian dates",
       "name,ra,dec,epoch (MJD),period\nAlgol,03 08 10.13,+40 57 20.4,55527.605,2.867326\n",
       "Algol", EpochTimeFrame::Unstated, RaUnitSource::AssumedDegrees},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const CatalogueResult result = ReadCatalogueBytes(c.csv);
    // A fatal assertion, since the checks below index the star list and would run past its end
    // after a failed read.
    ASSERT_TRUE(result.ok) << DescribeCatalogueError("test.csv", result.error);
    ASSERT_EQ(result.stars.size(), 1u);
    // The streamed text is evaluated only when the assertion fails, which means at least one
    // problem exists, so the index 0 is in range whenever it is used.
    ASSERT_EQ(result.problems.size(), 0u) << DescribeCatalogueProblem("test.csv", result.problems[0]);
    const CatalogueStar& star = result.stars[0];
    EXPECT_EQ(star.name, c.name);
    // The decimal inputs carry only seven places, so they miss the exact angle slightly: 3.1361472
    // against 3.13614722 hours is about 2e-8 off, and 40.9556667 against 40.95566667 degrees about
    // 3e-8. Both fit the tolerance of 1e-7.
    EXPECT_NEAR(star.raHours, kAlgolRaHours, kAngleTolerance);
    EXPECT_NEAR(star.decDegrees, kAlgolDec, kAngleTolerance);
    // Three origins lead to the same reduced date: 2455528.105 - 2400000, 5528.105 + 50000 for the
    // column relative to 2450000, and 55527.605 + 0.5 for the modified Julian date. The small
    // tolerance leaves room for the rounding of such sums.
    EXPECT_NEAR(star.epoch, kAlgolEpoch, 1e-9);
    // Exact equality holds because the cell and the constant are the same decimal digits,
    // 2.867326, and the value needs no conversion.
    EXPECT_EQ(star.period, kAlgolPeriod);
    // No case has a column for the secondary phase or the duration, so these are the defaults: a
    // secondary half a period after the primary, and no duration.
    EXPECT_EQ(star.phase2, 0.5);
    EXPECT_FALSE(star.durationHours);
    // Rows count data only. In the case with blank lines before and after the header the star is
    // still row 1, though it stands further down the file.
    EXPECT_EQ(star.row, 1u);
    EXPECT_EQ(result.epochFrame, c.frame);
    EXPECT_EQ(result.raUnit, c.raUnit);
  }
}

TEST(CatalogueFile, OptionalColumnsAndTheirUnits) {
  // Both durations must end up in hours. The bare "D" column is taken as hours already, while
  // "Duration2 (min)" is converted by its stated unit: 576 / 60 = 9.6, the same value as the
  // first.
  const CatalogueResult result = ReadCatalogueBytes(
      "name,ra,dec,epoch,period,D,secondary-phase,Duration2 (min)\n"
      "Algol,47.04,40.95,55528.105,2.867326,9.6,0.492,576\n"
      "TW And,0.5,32.8,52501.8802,4.1227286,,,\n");
  ASSERT_TRUE(result.ok);
  ASSERT_EQ(result.stars.size(), 2u);
  EXPECT_EQ(result.stars[0].durationHours, 9.6);
  EXPECT_EQ(result.stars[0].phase2, 0.492);
  EXPECT_EQ(result.stars[0].duration2Hours, 9.6);
  // Empty optional values: none, and the secondary at phase 0.5.
  EXPECT_FALSE(result.stars[1].durationHours);
  EXPECT_EQ(result.stars[1].phase2, 0.5);
  EXPECT_FALSE(result.stars[1].duration2Hours);
  EXPECT_EQ(result.stars[1].row, 2u);
  EXPECT_EQ(result.stars[1].line, 3u);
}

// --- Bad rows ---------------------------------------------------------------

// One fixture with a bad row of each common kind between good ones; every
// message checked as the user reads it.
const std::string kMixedRows =
    "name,ra,dec,epoch,period,duration\n"                       // line 1
    "Algol,03 08 10.13,+40 57 20.4,55528.105,2.867326,9.6\n"    // row 1
    "Bad Dec,03 08 10.13,+95 00 00,55528.105,2.867326,\n"       // row 2
    "No period,03 08 10.13,+40 57 20,55528.105,,\n"             // row 3
    "Short,03 08 10.13,+40 57 20\n"                             // row 4
    "\n"                                                        // line 6: blank
    "\"Zero, period\",1,2,55528.1,0,\n"                         // row 5, line 7
    "\"two\nlines\",1,2,55528.1,1.5,\n"                         // row 6, lines 8-9
    "\x1b[2J,1,2,55528.1,1.5,\n"                                // row 7, line 10
    "\xff\xfe" "bad,1,2,55528.1,1.5,\n"                         // row 8, line 11
    "Long eclipse,1,2,55528.1,0.25,6\n"                         // row 9, line 12
    "Old epoch,1,2,245528.1,1.5,\n"                             // row 10, line 13
    "Long value,1,2,55528.1,1.5x0123456789012345678901234567890123456789,\n"  // row 11
    "Extra,1,2,55528.1,1.5,,surplus\n"                          // row 12, line 15
    "TW And,0.5,32.8,2452501.8802,4.1227286,\n";                // row 13, line 16

TEST(CatalogueFile, BadRowsAreSkippedWithTheirMessages) {
  const CatalogueResult result = ReadCatalogueBytes(kMixedRows);
  ASSERT_TRUE(result.ok);
  ASSERT_EQ(result.stars.size(), 2u);
  EXPECT_EQ(result.stars[0].name, "Algol");
  EXPECT_EQ(result.stars[1].name, "TW And");
  EXPECT_EQ(result.stars[1].row, 13u);
  EXPECT_EQ(result.stars[1].line, 16u);
  // The cell holds the full date 2452501.8802, and the comparison is exact, so the reduced value
  // has to be as precise as if 52501.8802 had been written in the file.
  EXPECT_EQ(result.stars[1].epoch, 52501.8802);
  // Every data row is either a star or a skipped row: 2 + 11 = 13. The header and the blank line
  // are in none of these counts.
  EXPECT_EQ(result.rowsRead, 13u);
  EXPECT_EQ(result.rowsSkipped, 11u);

  // Quoted cells are made fit for a terminal: a line break, an escape character or a byte that is
  // not UTF-8 each shows as one question mark, and a long value is cut to its first 40 characters
  // followed by three dots. Row 9 sits exactly on its limit: a duration of 6 hours is 0.25 days,
  // equal to the period, and equality is refused. In row 10 the value 245528.1 falls in the gap
  // between 100000 and 2400000, so neither reading of the epoch fits.
  const std::vector<std::string> expected = {
      R"(stars.csv row 2 (line 3), column "dec": "+95 00 00" is out of range (-90 to +90))",
      R"(stars.csv row 3 (line 4), column "period" is empty)",
      R"(stars.csv row 4 (line 5): has fewer fields than the header (3 fields, the header has 6))",
      R"(stars.csv row 5 (line 7), column "period": "0" is not a period (days, more than 0))",
      R"(stars.csv row 6 (line 8), column "name": "two?lines" holds a control character)",
      R"(stars.csv row 7 (line 10), column "name": "?[2J" holds a control character)",
      R"(stars.csv row 8 (line 11), column "name": "??bad" is not UTF-8 text)",
      R"(stars.csv row 9 (line 12), column "duration": "6" is not shorter than the period)",
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): two texts split over lines
      R"(stars.csv row 10 (line 13), column "epoch": "245528.1" is neither a full Julian date )"
      R"((2400000 to 2500000) nor a reduced one (JD - 2400000, 0 to 100000))",
      R"(stars.csv row 11 (line 14), column "period": "1.5x012345678901234567890123456789012345..." )"
      R"(is not a number)",
      R"(stars.csv row 12 (line 15): has more fields than the header (7 fields, the header has 6))",
  };
  // The loop below indexes both lists together, so a difference in length has to end the test
  // here.
  ASSERT_EQ(result.problems.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(DescribeCatalogueProblem("stars.csv", result.problems[i]), expected[i]);
  }
  EXPECT_EQ(result.problems[0].kind, CatalogueReason::DecOutOfRange);
  EXPECT_EQ(result.problems[0].column, "dec");
  // The summary adds no remark about listing, because all 11 problems were kept.
  // BigInputsStayLinear covers the other wording.
  EXPECT_EQ(DescribeCatalogueSummary(result), "2 stars read, 11 skipped");
}

// Row 1 of the fixture is good and row 2 is bad, so the empty star list shows that a strict
// failure also withholds the stars read before it. The error carries the problem itself, and its
// text is the same as in the lenient read.
TEST(CatalogueFile, StrictModeFailsOnTheFirstBadRow) {
  CatalogueOptions options;
  options.strict = true;
  const CatalogueResult result = ReadCatalogueBytes(kMixedRows, options);
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.error.failure, CatalogueFailure::BadRow);
  EXPECT_TRUE(result.stars.empty());
  EXPECT_EQ(result.error.problem.row, 2u);
  EXPECT_EQ(DescribeCatalogueError("stars.csv", result.error),
            R"(stars.csv row 2 (line 3), column "dec": "+95 00 00" is out of range (-90 to +90))");

  // Strict mode changes nothing for a catalogue whose rows are all good.
  const CatalogueResult good =
      ReadCatalogueBytes("name,ra,dec,epoch,period\nAlgol,47,40,55528.105,2.867326\n", options);
  EXPECT_TRUE(good.ok);
  EXPECT_EQ(good.stars.size(), 1u);
}

TEST(CatalogueFile, BrokenQuotesSkipOnlyTheirRow) {
  // The two faults end differently. After text behind a closing quote, reading resumes at the next
  // line, so TW And survives. An open quote runs over line ends to the end of the file, so "last"
  // becomes part of row 3 and gets neither a row nor a problem of its own.
  const CatalogueResult result = ReadCatalogueBytes(
      "name,ra,dec,epoch,period\n"
      "\"Algol\" A,47,40,55528.105,2.867326\n"   // text after the closing quote
      "TW And,0.5,32.8,52501.8802,4.1227286\n"
      "\"never closed,1,2,3,4\nlast,1,2,3,4\n");  // swallows the rest of the file
  ASSERT_TRUE(result.ok);
  ASSERT_EQ(result.stars.size(), 1u);
  EXPECT_EQ(result.stars[0].name, "TW And");
  ASSERT_EQ(result.problems.size(), 2u);
  EXPECT_EQ(DescribeCatalogueProblem("s.csv", result.problems[0]),
            "s.csv row 1 (line 2): has text after the closing quote of a field");
  EXPECT_EQ(DescribeCatalogueProblem("s.csv", result.problems[1]),
            "s.csv row 3 (line 4): has a quoted field that is never closed");
  // Broken quoting is a fault even where the fields come out empty.
  EXPECT_EQ(ReadCatalogueBytes("name,ra,dec,epoch,period\n\"\" x\n").rowsSkipped, 1u);
}

// --- File-level failures ----------------------------------------------------

TEST(CatalogueFile, FileLevelFailures) {
  // An empty message means that only the kind of failure is checked, as for the contradictory time
  // frames.
  struct Case {
    const char* label;
    std::string csv;
    CatalogueFailure failure;
    std::string message;
  };
  const Case cases[] = {
      {"empty file", "", CatalogueFailure::NoHeader,
       "list.csv is empty: the first row must name the columns"},
      {"byte order mark and blank lines only", "\xEF\xBB\xBF\r\n  \r\n", CatalogueFailure::NoHeader,
       "list.csv is empty: the first row must name the columns"},
      {"missing column", "Name,RA,Epoch,Period\nAlgol,47,55528.105,2.867326\n",
       CatalogueFailure::MissingColumn,
       R"(list.csv has no "dec" column (accepted names: dec, dej2000, decj2000, de2000, dec2000, )"
       R"(de, declination, dedeg, or decd + decm (+ decs); or --columns dec=COLUMN))"},
      {"another equinox is not J2000", "name,ra (B1950),dec,epoch,period\n",
       CatalogueFailure::MissingColumn,
       R"(list.csv has no "ra" column (accepted names: ra, raj2000, ra2000, right ascension, )"
       R"(radeg, or rah + ram (+ ras); or --columns ra=COLUMN))"},
      {"no header: the legacy star file's data row",
       "Algol,3.081013,40.57204,55528.105,2.867326\r\n", CatalogueFailure::HeaderNotRecognised,
       "list.csv line 1: the first row does not name the columns (it needs name, ra, dec, "
       "epoch, period)"},
      {"the same value twice", "name,RA,dec,epoch,period,RAJ2000\n",
       CatalogueFailure::DuplicateColumn,
       R"(list.csv: columns "RA" and "RAJ2000" name the same value)"},
      {"contradictory time frames leave the epoch unnamed", "name,ra,dec,BJD0 (HJD),period\n",
       CatalogueFailure::MissingColumn, ""},
      {"header quote never closed", "\n\"name,ra,dec,epoch,period\n", CatalogueFailure::BadHeader,
       "list.csv line 2: the header row has a quoted field that is never closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const CatalogueResult result = ReadCatalogueBytes(c.csv);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.failure, c.failure);
    if (!c.message.empty()) {
      EXPECT_EQ(DescribeCatalogueError("list.csv", result.error), c.message);
    }
  }
}

// A list without stars is a success, unlike a file without a header. The epoch column is reported
// under the name the file uses, "min0".
TEST(CatalogueFile, HeaderOnlyIsAnEmptyCatalogue) {
  const CatalogueResult result = ReadCatalogueBytes("star,raj2000,dej2000,min0,p\r\n");
  ASSERT_TRUE(result.ok);
  EXPECT_TRUE(result.stars.empty());
  EXPECT_EQ(result.epochColumn, "min0");
  EXPECT_EQ(DescribeCatalogueSummary(result), "0 stars read, 0 skipped");
}

// --- Files on disk ----------------------------------------------------------

TEST(CatalogueFile, ReadsRegularFilesAndRefusesTheRest) {
  TempFolder dir;
  const std::string csv = "name,ra,dec,epoch,period\nAlgol,47,40,55528.105,2.867326\n";
  WriteFile(dir / "list.csv", csv);
  const CatalogueResult read = ReadCatalogueFile(dir / "list.csv");
  ASSERT_TRUE(read.ok);
  ASSERT_EQ(read.stars.size(), 1u);
  EXPECT_EQ(read.stars[0].name, "Algol");

  // The reason after the colon tells the refusals apart, since a folder, a device and a FIFO are
  // all reported as CannotOpen or its text.
  const CatalogueResult folder = ReadCatalogueFile(dir.Path());
  EXPECT_EQ(folder.error.failure, CatalogueFailure::CannotOpen);
  EXPECT_EQ(DescribeCatalogueError("here", folder.error), "here cannot be opened: Is a directory");

  // A FIFO with no writer would block an ordinary open for ever.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const CatalogueResult fifo = ReadCatalogueFile(dir / "fifo");
  EXPECT_EQ(DescribeCatalogueError("fifo", fifo.error), "fifo cannot be opened: Not a regular file");
  // This device never reaches an end of file, so it has to be turned away before its content is
  // read.
  const CatalogueResult device = ReadCatalogueFile("/dev/zero");
  EXPECT_EQ(device.error.failure, CatalogueFailure::CannotOpen);

  const CatalogueResult missing = ReadCatalogueFile(dir / "none.csv");
  EXPECT_EQ(DescribeCatalogueError("none.csv", missing.error),
            "none.csv cannot be opened: No such file or directory");
}

TEST(CatalogueFile, SizeLimit) {
  TempFolder dir;
  CatalogueOptions options;
  // A limit of 1048576 bytes keeps the fixture small. With a header of 25 bytes and rows of 31,
  // the loop below stops after 33825 rows at 1048600 bytes, 24 over the limit.
  options.maxBytes = std::size_t{1} << 20;
  std::string csv = "name,ra,dec,epoch,period\n";
  while (csv.size() <= options.maxBytes) csv += "Algol,47,40,55528.105,2.867326\n";
  WriteFile(dir / "big.csv", csv);
  // The limit has to hold on both ways in, from disk and from memory, with the same error.
  for (const CatalogueResult& result :
       {ReadCatalogueFile(dir / "big.csv", options), ReadCatalogueBytes(csv, options)}) {
    EXPECT_EQ(result.error.failure, CatalogueFailure::TooLarge);
    EXPECT_EQ(DescribeCatalogueError("big.csv", result.error),
              "big.csv is too large for a catalogue (more than 1 MB)");
  }
  csv.resize(options.maxBytes);  // exactly at the limit: read (its last row cut short)
  // The cut leaves "Algol,4" as the last row, which is skipped as too short. The read still
  // succeeds because the options are not strict.
  EXPECT_TRUE(ReadCatalogueBytes(csv, options).ok);
}

// --- Big and hostile input stays linear --------------------------------------

TEST(CatalogueFile, BigInputsStayLinear) {
  const std::string header = "name,ra,dec,epoch,period\n";
  std::string many = header;
  // No time is measured here. With 200000 rows, work that grew with the square of the input would
  // show as a test that drags on.
  for (int i = 0; i < 200000; ++i) many += "Algol,03 08 10.13,+40 57 20.4,2455528.105,2.867326\n";
  const CatalogueResult result = ReadCatalogueBytes(many);
  EXPECT_EQ(result.stars.size(), 200000u);
  EXPECT_EQ(result.stars.back().line, 200001u);

  // A row of a million empty fields, and a name of a million doubled quotes.
  const CatalogueResult commas = ReadCatalogueBytes(header + "Algol,47,40,55528.1,2.8" +
                                                    std::string(1000000, ',') + "\n");
  // The row has 1000005 fields under a header of five, and is accepted because all the surplus
  // ones are empty.
  EXPECT_EQ(commas.stars.size(), 1u);
  // Between the outer quotes stand 2000000 quotes, and each pair stands for one, which leaves a
  // name of 1000000 characters.
  const CatalogueResult quotes =
      ReadCatalogueBytes(header + "\"" + std::string(2000000, '"') + "\",47,40,55528.1,2.8\n");
  ASSERT_EQ(quotes.stars.size(), 1u);
  EXPECT_EQ(quotes.stars[0].name.size(), 1000000u);

  // Every row bad: all counted, a bounded number kept.
  std::string bad = header;
  for (int i = 0; i < 50000; ++i) bad += "x\n";
  const CatalogueResult skipped = ReadCatalogueBytes(bad);
  EXPECT_EQ(skipped.rowsSkipped, 50000u);
  // The count of skipped rows and the list of problems are separate: the count goes on to 50000
  // while the list stops at the default limit, the 1000 that the summary names.
  EXPECT_EQ(skipped.problems.size(), CatalogueOptions{}.maxProblems);
  EXPECT_EQ(DescribeCatalogueSummary(skipped), "0 stars read, 50000 skipped (the first 1000 listed)");
}

}  // namespace
}  // namespace dravo
