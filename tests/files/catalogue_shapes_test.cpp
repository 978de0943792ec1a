// Catalogues as observers download them: each shape a few rows long, each
// read into the same stars as the documented form gives (positions to a
// hundredth of an arc second, epochs and durations to the second).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "files/catalogue_file.h"
#include "messages/catalogue_messages.h"

namespace dravo {
namespace {

// Feeds small catalogue texts to ReadCatalogueBytes and checks the stars, row problems and error
// messages that come back. The reference stars are themselves read from kDocumented, so the shape
// tests compare two readings of the same three stars. Read turns a refused text or row into a test
// failure and hands the stars to ExpectSameStars, which compares them in row order. Tests that
// need more than the stars, such as the equinox column, the time frame or an expected refusal,
// call ReadCatalogueBytes themselves. An error refuses the whole text, while a problem refuses one
// row and leaves the result ok.
constexpr double kSecond = 1.0 / 86400;  // days
// In degrees, so a right ascension must be turned from hours into degrees before it is held
// against this.
constexpr double kArcTolerance = 0.01 / 3600;

// The documented form: names, sexagesimal coordinates, full Julian dates,
// periods in days, durations in hours.
const std::string kDocumented =
    "name,ra,dec,epoch,period,duration\n"
    "bet Per,03 08 10.13,+40 57 20.4,2455528.105,2.867326,9.6\n"
    "V0 Sex,12 30 00.0,-00 30 00,2455000.5,0.8,2.4\n"
    "TW And,00 03 18.18,+32 50 44.4,2452501.8802,4.1227286,\n";

// Uses EXPECT and ADD_FAILURE because gtest's ASSERT macros only compile in functions that return
// void. After a failure the stars are still returned, so the caller's size check has to guard its
// own indexing.
std::vector<CatalogueStar> Read(const std::string& text, const CatalogueOptions& options = {}) {
  const CatalogueResult result = ReadCatalogueBytes(text, options);
  EXPECT_TRUE(result.ok) << DescribeCatalogueError("shape", result.error);
  // A row that was skipped with a problem does not clear ok, so each one is reported here.
  // Otherwise a lost row would show up only as a wrong star count.
  for (const CatalogueProblem& p : result.problems) ADD_FAILURE() << DescribeCatalogueProblem("shape", p);
  return result.stars;
}

// Stars are paired by index, so a reader that changed the row order would fail here even with the
// right values. An ASSERT that fails leaves this helper only, and the calling test goes on.
void ExpectSameStars(const std::vector<CatalogueStar>& got, const std::vector<CatalogueStar>& want,
                     bool names = true) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    if (names) {
      EXPECT_EQ(got[i].name, want[i].name);
    }
    // One hour of right ascension is 15 degrees. 03 08 10.13 is 3.136147 hours, which gives
    // 47.042208 degrees, the value the shape with degree columns writes out.
    EXPECT_NEAR(got[i].raHours * 15, want[i].raHours * 15, kArcTolerance);
    EXPECT_NEAR(got[i].decDegrees, want[i].decDegrees, kArcTolerance);
    EXPECT_NEAR(got[i].epoch, want[i].epoch, kSecond);
    // A billionth of a day leaves room for the rounding of 1/frequency: 1/1.25 gives 0.8, and
    // 1/0.348756995193431 gives 2.867326 well within it.
    EXPECT_NEAR(got[i].period, want[i].period, 1e-9);
    // Both must be known or both unknown. This also protects the dereference below, since only
    // want is tested before both values are read.
    ASSERT_EQ(got[i].durationHours.has_value(), want[i].durationHours.has_value());
    if (want[i].durationHours) {
      // Compared in seconds. The phase shape needs this room: 0.13950442 of 2.867326 days is about
      // 34560.4 s, against 34560 s for 9.6 hours.
      EXPECT_NEAR(*got[i].durationHours * 3600, *want[i].durationHours * 3600, 1);
    }
  }
}

TEST(CatalogueShapes, ReadAsTheDocumentedForm) {
  const std::vector<CatalogueStar> want = Read(kDocumented);
  // Without stars in the reference, an empty reading of each shape would compare equal and the
  // loop would prove nothing.
  ASSERT_EQ(want.size(), 3u);
  // One way of writing the three reference stars. The label goes into the failure trace, as the
  // loop runs all shapes within a single test.
  struct Shape {
    const char* label;
    std::string text;
  };
  // V0 Sex lies at -0.5 degrees, so its sign has to survive a degrees field of "-0" or a separate
  // sign column; read as a plain number, -0 would put the star at +0.5. A blank sign, as for TW
  // And, means north. The 1,1 under _RAJ2000 and _DEJ2000 are decoys: taking them would move each
  // star far outside the tolerance. The duration of TW And is blank or zero throughout, and both
  // must come back as no value.
  const Shape shapes[] = {
      {"split h m s and d m s, sign on the degrees, -0 south",
       "name,rah,ram,ras,decd,decm,decs,epoch,period,duration\n"
       "bet Per,03,08,10.13,40,57,20.4,2455528.105,2.867326,9.6\n"
       "V0 Sex,12,30,00.0,-0,30,00,2455000.5,0.8,2.4\n"
       "TW And,0,3,18.18,+32,50,44.4,2452501.8802,4.1227286,\n"},
      {"RAh RAm RAs with a DE- column and -00",
       "Name,RAh,RAm,RAs,DE-,DEd,DEm,DEs,Epoch,Period,Dur (h)\n"
       "bet Per,3,8,10.13,+,40,57,20.4,2455528.105,2.867326,9.6\n"
       "V0 Sex,12,30,0,-,00,30,0,2455000.5,0.8,2.4\n"
       "TW And,0,3,18.18,,32,50,44.4,2452501.8802,4.1227286,\n"},
      {"designation and constellation",
       "id,cons,ra,dec,epoch,period,duration\n"
       "bet,Per,03 08 10.13,+40 57 20.4,2455528.105,2.867326,9.6\n"
       "V0,Sex,12 30 00.0,-00 30 00,2455000.5,0.8,2.4\n"
       "TW,And,00 03 18.18,+32 50 44.4,2452501.8802,4.1227286,\n"},
      {"RA2000 and DE2000",
       "name,RA2000,DE2000,epoch,period,duration\n"
       "bet Per,03:08:10.13,+40:57:20.4,2455528.105,2.867326,9.6\n"
       "V0 Sex,12:30:00.0,-00:30:00,2455000.5,0.8,2.4\n"
       "TW And,00:03:18.18,+32:50:44.4,2452501.8802,4.1227286,\n"},
      {"_RAJ2000 and _DEJ2000 beside RAJ2000 and DEJ2000 in degrees",
       "_RAJ2000,_DEJ2000,name,RAJ2000,DEJ2000,epoch,period,duration\n"
       "1,1,bet Per,47.04220833,40.95566667,2455528.105,2.867326,9.6\n"
       "1,1,V0 Sex,187.5,-0.5,2455000.5,0.8,2.4\n"
       "1,1,TW And,0.82575,32.84566667,2452501.8802,4.1227286,\n"},
      {"frequency instead of period",
       "name,ra,dec,epoch,freq (1/d),duration\n"
       "bet Per,03 08 10.13,+40 57 20.4,2455528.105,0.348756995193431,9.6\n"
       "V0 Sex,12 30 00.0,-00 30 00,2455000.5,1.25,2.4\n"
       "TW And,00 03 18.18,+32 50 44.4,2452501.8802,0.24255780504203,\n"},
      {"durations in days by name, 0 as unknown",
       "name,ra,dec,epoch,period,dur_days\n"
       "bet Per,03 08 10.13,+40 57 20.4,2455528.105,2.867326,0.4\n"
       "V0 Sex,12 30 00.0,-00 30 00,2455000.5,0.8,0.1\n"
       "TW And,00 03 18.18,+32 50 44.4,2452501.8802,4.1227286,0\n"},
      {"durations in phase",
       "name,ra,dec,epoch,period,duration [phase]\n"
       "bet Per,03 08 10.13,+40 57 20.4,2455528.105,2.867326,0.13950442\n"
       "V0 Sex,12 30 00.0,-00 30 00,2455000.5,0.8,0.125\n"
       "TW And,00 03 18.18,+32 50 44.4,2452501.8802,4.1227286,\n"},
      {"durations in per cent of the period",
       "name,ra,dec,epoch,period,D (%)\n"
       "bet Per,03 08 10.13,+40 57 20.4,2455528.105,2.867326,13.950442\n"
       "V0 Sex,12 30 00.0,-00 30 00,2455000.5,0.8,12.5\n"
       "TW And,00 03 18.18,+32 50 44.4,2452501.8802,4.1227286,0.0\n"},
      {"a bare d in days, told by its values",
       "name,ra,dec,epoch,period,d\n"
       "bet Per,03 08 10.13,+40 57 20.4,2455528.105,2.867326,0.4\n"
       "V0 Sex,12 30 00.0,-00 30 00,2455000.5,0.8,0.1\n"
       "TW And,00 03 18.18,+32 50 44.4,2452501.8802,4.1227286,0.0\n"},
      {"epochs before the origin of an offset column",
       "name,ra,dec,t0 (BJD-2457000),period,duration\n"
       "bet Per,03 08 10.13,+40 57 20.4,-1471.895,2.867326,9.6\n"
       "V0 Sex,12 30 00.0,-00 30 00,-1999.5,0.8,2.4\n"
       "TW And,00 03 18.18,+32 50 44.4,-4498.1198,4.1227286,\n"},
      {"semicolons, as European spreadsheets write",
       "name;ra;dec;epoch;period;duration\n"
       "bet Per;03 08 10.13;+40 57 20.4;2455528.105;2.867326;9.6\n"
       "V0 Sex;12 30 00.0;-00 30 00;2455000.5;0.8;2.4\n"
       "TW And;00 03 18.18;+32 50 44.4;2452501.8802;4.1227286;\n"},
      {"tab-separated export with comments, a units row and dashes",
       "#\n# VizieR Astronomical Server\n#Title: eclipsing binaries\n"
       "Name\tRAJ2000\tDEJ2000\tHJD0\tPer\tDur\n"
       "\t\"h:m:s\"\t\"d:m:s\"\td\td\th\n"
       "-------\t-----------\t-----------\t------------\t---------\t----\n"
       "bet Per\t03 08 10.13\t+40 57 20.4\t2455528.105\t2.867326\t9.6\n"
       "V0 Sex\t12 30 00.0\t-00 30 00\t2455000.5\t0.8\t2.4\n"
       "TW And\t00 03 18.18\t+32 50 44.4\t2452501.8802\t4.1227286\t\n"},
  };
  // The units must all lead back to hours. For V0 Sex, 0.1 days, a phase of 0.125 and 12.5 per
  // cent of a 0.8 day period are each 2.4 hours. Epochs under an offset header are added to its
  // origin: -1471.895 + 2457000 = 2455528.105.
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.label);
    ExpectSameStars(Read(shape.text), want);
  }
}

TEST(CatalogueShapes, FixedWidthTableByItsReadMe) {
  // Byte ranges count from 1 and include both ends, so bytes 1- 7 hold "bet Per" and byte 21 the
  // sign alone. A change to a range must be matched in the rows of the table below, which carry no
  // separators the reader could fall back on.
  const std::string readMe =
      "J/XX/1   Eclipsing binaries   (Someone, 2026)\n"
      "================================================================================\n"
      "Byte-by-byte Description of file: table1.dat\n"
      "--------------------------------------------------------------------------------\n"
      "   Bytes Format Units   Label     Explanations\n"
      "--------------------------------------------------------------------------------\n"
      "   1-  7  A7    ---     Name      Star name\n"
      "   9- 10  I2    h       RAh       Right ascension (J2000)\n"
      "  12- 13  I2    min     RAm       Right ascension (J2000)\n"
      "  15- 19  F5.2  s       RAs       Right ascension (J2000)\n"
      "      21  A1    ---     DE-       Declination sign\n"
      "  22- 23  I2    deg     DEd       Declination (J2000)\n"
      "  25- 26  I2    arcmin  DEm       Declination (J2000)\n"
      "  28- 31  F4.1  arcsec  DEs       Declination (J2000)\n"
      "  33- 44  F12.4 d       HJD0      Epoch of primary minimum\n"
      "  46- 54  F9.7  d       Per       Period\n"
      "  56- 59  F4.1  h       Dur       ? Duration of the primary eclipse\n"
      "--------------------------------------------------------------------------------\n";
  // The last row stops at byte 54, where the period ends, so bytes 56-59 do not exist for it. The
  // duration must then be unknown, not a fault of the row.
  const std::string table =
      "bet Per 03 08 10.13 +40 57 20.4 2455528.1050 2.8673260  9.6\n"
      "V0 Sex  12 30 00.00 -00 30 00.0 2455000.5000 0.8000000  2.4\n"
      "TW And  00 03 18.18 +32 50 44.4 2452501.8802 4.1227286\n";
  CatalogueOptions options;
  options.readMe = readMe;
  // The ReadMe speaks of table1.dat without a folder, so the description has to be found by the
  // last part of the name.
  options.tableName = "downloads/table1.dat";
  ExpectSameStars(Read(table, options), Read(kDocumented));

  options.tableName = "table2.dat";
  // Adds a heading for table2.dat with no column lines after it. A heading alone does not count as
  // a description, and the layout of table1.dat must not be used in its place.
  const std::string two = readMe + "Byte-by-byte Description of file: table2.dat\n";
  options.readMe = two;
  const CatalogueResult none = ReadCatalogueBytes(table, options);
  EXPECT_EQ(DescribeCatalogueError("table2.dat", none.error),
            "the ReadMe has no byte-by-byte description of table2.dat");
}

// A widely used list of linear elements as redistributed in CSV: designation
// and constellation apart, split coordinates, an "epoch" that is the
// equinox, full HJD epochs, durations in days with 0.0 unknown, and
// separate primary and secondary rows.
const std::string kLinearElements =
    "id,cons,rah,ram,ras,decd,decm,decs,epoch,e0_hjd,p,d,component\n"
    "bet,Per,03,08,10.13,40,57,20.4,2000,2455528.105,2.867326,0.4,ALL\n"
    "V0,Sex,12,30,00.0,-0,30,00,2000,2455000.5,0.8,0.1,PRI\n"
    "V0,Sex,12,30,00.0,-0,30,00,2000,2455000.9,0.8,0.1,SEC\n"
    "TW,And,00,03,18.18,32,50,44.4,2000,2452501.8802,4.1227286,0.0,ALL\n";

TEST(CatalogueShapes, TheListOnceMisreadIsReadRight) {
  // The second pass puts whole ra and dec columns in front of the split ones. Both sets state the
  // same positions, so the stars must not depend on which of them is read.
  for (const bool withRaDec : {false, true}) {
    SCOPED_TRACE(withRaDec ? "with ra and dec columns added" : "as published");
    std::string text = kLinearElements;
    if (withRaDec) {
      text = "ra,dec," + text;
      const std::string rows[] = {"03 08 10.13,+40 57 20.4,", "12 30 00,-00 30 00,",
                                  "12 30 00,-00 30 00,", "00 03 18.18,+32 50 44.4,"};
      // The header has just been lengthened, so the first data row is looked up afresh: it starts
      // one past the first line end.
      std::size_t at = text.find('\n') + 1;
      for (const std::string& row : rows) {
        text.insert(at, row);
        // The search starts at the inserted text and finds the end of that same row, so each
        // prefix lands on the next row. The four prefixes must stay in the order of the rows in
        // kLinearElements.
        at = text.find('\n', at) + 1;
      }
    }
    const CatalogueResult result = ReadCatalogueBytes(text);
    ASSERT_TRUE(result.ok) << DescribeCatalogueError("lin.csv", result.error);
    ASSERT_EQ(result.stars.size(), 4u);
    const std::vector<CatalogueStar> want = Read(kDocumented);
    // Leaves out index 2, the secondary row of V0 Sex, because the documented form has three
    // stars. That row is checked on its own below.
    const std::vector<CatalogueStar> got = {result.stars[0], result.stars[1], result.stars[3]};
    ExpectSameStars(got, want);
    EXPECT_EQ(result.stars[1].component, ElementsComponent::Primary);
    EXPECT_EQ(result.stars[2].component, ElementsComponent::Secondary);
    // Epochs are kept as Julian dates less 2400000, so 2455000.9 becomes 55000.9. That is 0.4 days
    // after the primary row, half of the 0.8 day period.
    EXPECT_NEAR(result.stars[2].epoch, 55000.9, kSecond);
    EXPECT_EQ(result.equinoxColumn, "epoch");
    EXPECT_EQ(result.epochFrame, EpochTimeFrame::Heliocentric);
    // The column is called just "d", so its unit comes from the numbers, and the description must
    // say so. The 0.0 of the last row means unknown and carries no hint of a unit.
    EXPECT_NE(DescribeCatalogueColumns("lin.csv", result).find(R"(duration "d" (days, by its values))"),
              std::string::npos)
        << DescribeCatalogueColumns("lin.csv", result);
  }
}

TEST(CatalogueShapes, EquinoxesWrittenWithTheirLetter) {
  std::string text = kLinearElements;
  // The six characters replaced include both commas. The new text does not contain ",2000,", so
  // each pass removes one match and the loop ends after the four rows.
  for (std::size_t at; (at = text.find(",2000,")) != std::string::npos;) text.replace(at, 6, ",J2000.0,");
  const CatalogueResult result = ReadCatalogueBytes(text);
  ASSERT_TRUE(result.ok) << DescribeCatalogueError("lin.csv", result.error);
  EXPECT_EQ(result.stars.size(), 4u);
  EXPECT_EQ(result.equinoxColumn, "epoch");
  // Coordinates for another equinox are refused, row by row.
  const CatalogueResult b1950 = ReadCatalogueBytes(
      "name,ra,dec,epoch,period,equinox\nA,1,2,55528.1,1.5,B1950\nB,1,2,55528.1,1.5,2000\n");
  // Only the B1950 row is refused. The result stays ok, and the plain 2000 in the second row
  // raises no problem.
  ASSERT_TRUE(b1950.ok);
  ASSERT_EQ(b1950.problems.size(), 1u);
  EXPECT_EQ(DescribeCatalogueProblem("e.csv", b1950.problems[0]),
            R"(e.csv row 1 (line 2), column "equinox": "B1950" is not the equinox 2000 )"
            R"((coordinates are read for J2000 only))");
}

// Scale and component are set for each star from its own row. BJD_TDB counts as barycentric, plain
// JD as geocentric and a blank as unstated; "PRI" and "II" show that words and Roman numerals both
// name a component, and "all" in lower case is accepted.
TEST(CatalogueShapes, NamesTimeScalesAndComponentsRowByRow) {
  const CatalogueResult result = ReadCatalogueBytes(
      "tic_id,ra,dec,epoch,period,time scale,type\n"
      "TIC 123,47.0422,40.9557,2455528.105,2.867326,HJD,PRI\n"
      "TIC 124,47.0422,40.9557,2455528.105,2.867326,BJD_TDB,II\n"
      "TIC 125,47.0422,40.9557,2455528.105,2.867326,JD,\n"
      "TIC 126,47.0422,40.9557,2455528.105,2.867326,,all\n");
  ASSERT_TRUE(result.ok) << DescribeCatalogueError("t.csv", result.error);
  ASSERT_EQ(result.stars.size(), 4u);
  EXPECT_EQ(result.stars[0].name, "TIC 123");
  EXPECT_EQ(result.stars[0].scale, RowTimeScale::Heliocentric);
  EXPECT_EQ(result.stars[1].scale, RowTimeScale::Barycentric);
  EXPECT_EQ(result.stars[2].scale, RowTimeScale::Geocentric);
  EXPECT_EQ(result.stars[3].scale, RowTimeScale::Unstated);
  EXPECT_EQ(result.stars[0].component, ElementsComponent::Primary);
  EXPECT_EQ(result.stars[1].component, ElementsComponent::Secondary);
  EXPECT_EQ(result.stars[3].component, ElementsComponent::All);
  // Identifier columns that serve as the name when there is no name column. The bare number is
  // kept as text, with no catalogue prefix put before it.
  for (const char* header : {"source_id", "kic", "KIC"}) {
    const CatalogueResult one = ReadCatalogueBytes(std::string(header) +
                                                   ",ra,dec,epoch,period\n4711,47,40,55528.1,2.8\n");
    // Has to stop the test on failure, since at(0) throws when there are no stars.
    ASSERT_TRUE(one.ok) << header;
    EXPECT_EQ(one.stars.at(0).name, "4711");
  }
  // A "type" that holds types of variability is not a component.
  const CatalogueResult vsx =
      ReadCatalogueBytes("name,type,ra,dec,epoch,period\nAlgol,EA/SD,47,40,55528.1,2.8\n");
  ASSERT_TRUE(vsx.ok);
  // The header is "type" here as in the first table, so it is the values that decide. EA/SD names
  // no component: the star gets All and the text is still accepted.
  EXPECT_EQ(vsx.stars.at(0).component, ElementsComponent::All);
}

TEST(CatalogueShapes, WhatCannotBeToldIsRefusedInOneLine) {
  struct Case {
    const char* label;
    std::string text;
    std::string message;
  };
  // A duration is weighed against its row's period. 0.3 of a 1 day period is 30 per cent as days
  // and 1.25 per cent as hours, and both are accepted, so neither unit wins. 0.1 hours would be
  // 0.4 per cent of a day, so that row counts for days only; 9.6 days would outlast a 2 day
  // period, so that row counts for hours only. One vote each way is refused like no vote at all.
  const Case cases[] = {
      {"durations that fit hours and days alike",
       "name,ra,dec,epoch,period,d\nA,1,2,55528.1,1.0,0.3\nB,1,2,55528.1,2.0,0.8\n",
       R"(c.csv: column "d" may hold hours or days (0 rows fit only days, 0 only hours): )"
       R"(--columns duration=d:hours or duration=d:days settles it)"},
      {"durations that fit days in one row and hours in another",
       "name,ra,dec,epoch,period,dur\nA,1,2,55528.1,1.0,0.1\nB,1,2,55528.1,2.0,9.6\n",
       R"(c.csv: column "dur" may hold hours or days (1 rows fit only days, 1 only hours): )"
       R"(--columns duration=dur:hours or duration=dur:days settles it)"},
      {"the only epoch column holds the equinox",
       "name,ra,dec,epoch,period\nA,1,2,2000,1.5\nB,1,2,2000,2.5\n",
       R"(c.csv: column "epoch" holds 1950 or 2000 on every row, the coordinates' equinox, and )"
       R"(no other column gives the epoch of minimum (--columns epoch=COLUMN names it))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const CatalogueResult result = ReadCatalogueBytes(c.text);
    EXPECT_FALSE(result.ok);
    // The whole message is compared, so a change of wording, of the counts or of the suggested
    // --columns text has to be made here too.
    EXPECT_EQ(DescribeCatalogueError("c.csv", result.error), c.message);
  }
}

TEST(CatalogueShapes, AColumnMapOverridesTheNames) {
  // Each entry is a field, its columns joined by + and, after a colon, a unit or time scale.
  // "hjd-2450000" gives the origin to add: 5528.105 becomes 2455528.105.
  const std::optional<CatalogueColumnMap> map =
      ParseCatalogueColumnMap("name=star+con,ra=h+m+s,dec=sg+dg+dm+ds,epoch=when:hjd-2450000,"
                              "period=per,duration=len:days");
  ASSERT_TRUE(map);
  CatalogueOptions options;
  // The options hold a pointer to the map, not a copy, so the map must live until the read is
  // over.
  options.columns = &*map;
  const std::vector<CatalogueStar> got = Read(
      "star,con,h,m,s,sg,dg,dm,ds,when,per,len\n"
      "bet,Per,3,8,10.13,+,40,57,20.4,5528.105,2.867326,0.4\n"
      "V0,Sex,12,30,0,-,0,30,0,5000.5,0.8,0.1\n"
      "TW,And,0,3,18.18,+,32,50,44.4,2501.8802,4.1227286,\n",
      options);
  ExpectSameStars(got, Read(kDocumented));

  // The map in its documented form, and forms it refuses.
  EXPECT_TRUE(ParseCatalogueColumnMap("name=id+cons,epoch=e0_hjd,duration=d:days"));
  // "none" stands where a column name would and must parse without a unit.
  EXPECT_TRUE(ParseCatalogueColumnMap("duration=none"));
  // In order: no text, no equals sign, an unknown field, a field given twice, an unknown unit,
  // four columns for a coordinate that takes at most three parts, an empty column name, and two
  // columns for a single number.
  for (const char* bad : {"", "name", "colour=b", "epoch=a,epoch=b", "duration=d:fortnights",
                          "ra=a+b+c+d", "name=", "period=p+q"}) {
    EXPECT_FALSE(ParseCatalogueColumnMap(bad)) << bad;
  }
  // The parser sees only the map text, so a well-formed name of an absent column passes here and
  // is reported once a catalogue is read with it.
  const std::optional<CatalogueColumnMap> missing = ParseCatalogueColumnMap("epoch=e0");
  options.columns = &*missing;
  const CatalogueResult result = ReadCatalogueBytes(kDocumented, options);
  EXPECT_EQ(DescribeCatalogueError("m.csv", result.error), R"(m.csv has no column "e0" as --columns names it)");
}

}  // namespace
}  // namespace dravo
