// Catalogues on the real program: the list once misread gives the minima of
// the same stars in the documented form (to the second), what cannot be
// told is refused in one line, and the columns taken are told on standard
// error unless -q.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "csv_fields.h"
#include "support/temp_folder.h"

namespace dravo {
namespace {

using testing::CliRun;
using testing::ParseCsv;
using testing::RunCli;
using testing::TempFolder;
using testing::WriteFile;

// The reference for the other forms. Its durations are in hours: 9.6 is the 0.4 days and 2.4 the
// 0.1 days of the list below. The phase 0.5 of V0 Sex is that list's SEC epoch, 0.4 days after the
// PRI one at a period of 0.8. The same star's declination of -00 30 00 is negative only by its
// sign, which a parser that reads the degrees as a plain integer would lose.
const char* const kDocumented =
    "name,ra,dec,epoch,period,duration,phase2\n"
    "bet Per,03 08 10.13,+40 57 20.4,2455528.105,2.867326,9.6,\n"
    "V0 Sex,12 30 00.0,-00 30 00,2455000.5,0.8,2.4,0.5\n"
    "TW And,00 03 18.18,+32 50 44.4,2452501.8802,4.1227286,,\n";

// As redistributed: designation and constellation apart, split
// coordinates, an "epoch" that is the equinox, full HJD epochs as "e0_hjd",
// durations in days with 0.0 for unknown, and separate primary and
// secondary elements.
const char* const kLinearElements =
    "id,cons,rah,ram,ras,decd,decm,decs,epoch,e0_hjd,p,d,component\n"
    "bet,Per,03,08,10.13,40,57,20.4,2000,2455528.105,2.867326,0.4,ALL\n"
    "V0,Sex,12,30,00.0,-0,30,00,2000,2455000.5,0.8,0.1,PRI\n"
    "V0,Sex,12,30,00.0,-0,30,00,2000,2455000.9,0.8,0.1,SEC\n"
    "TW,And,00,03,18.18,32,50,44.4,2000,2452501.8802,4.1227286,0.0,ALL\n";

// The minima as "utc star type", sorted.
std::vector<std::string> Minima(const std::string& csv) {
  // Row 0 is the header. Sorting takes the catalogue's own order out of the comparison, which
  // matters where one star fills two rows in one file and one row in the other.
  std::vector<std::string> out;
  const auto rows = ParseCsv(csv);
  for (std::size_t k = 1; k < rows.size(); ++k) out.push_back(rows[k][1] + " " + rows[k][6] + " " + rows[k][8]);
  std::sort(out.begin(), out.end());
  return out;
}

// Runs one fixed search, so that two results can differ only by the catalogue. The file is named
// relative to the folder the program runs in. A failed run is reported here but the function still
// returns what was printed, so callers also check that the list is not empty.
std::vector<std::string> MinimaOf(const std::string& folder, const std::string& file, bool quiet, CliRun* run = nullptr) {
  std::vector<std::string> args = {"predict", "--no-settings", "--date", "2026-12-22", "--nights", "20",
                                   "--format", "csv", "--secondary", "--min-star", "0",
                                   "--max-sun", "90", "--catalogue", file};
  if (quiet) args.push_back("-q");
  const CliRun r = RunCli(folder, args);
  EXPECT_EQ(r.status, 0) << r.err;
  if (run != nullptr) *run = r;
  return Minima(r.out);
}

TEST(CatalogueOnTheCommandLine, TheListOnceMisreadGivesTheDocumentedMinima) {
  TempFolder folder;
  WriteFile(folder / "doc.csv", kDocumented);
  WriteFile(folder / "lin.csv", kLinearElements);
  const std::vector<std::string> want = MinimaOf(folder.Path(), "doc.csv", true);
  // Two empty lists would compare equal, so the reference must hold real minima. V0 Sex alone,
  // with a period of 0.8 days, offers about 25 primary and 25 secondary minima in 20 days.
  ASSERT_GT(want.size(), 40u);
  CliRun told;
  EXPECT_EQ(MinimaOf(folder.Path(), "lin.csv", false, &told), want);
  // Searched for within standard error rather than compared whole, so other messages may stand
  // beside it. The two notes "by its values" mark what the header alone did not decide: the unit
  // of "d", and that "epoch" is an equinox.
  EXPECT_NE(told.err.find("dravonelle: lin.csv: name \"id\" + \"cons\", ra \"rah\" + \"ram\" + \"ras\", "
                          "dec \"decd\" + \"decm\" + \"decs\", epoch \"e0_hjd\" (HJD), period \"p\", "
                          "duration \"d\" (days, by its values), component \"component\", "
                          "equinox \"epoch\" (by its values)\n"),
            std::string::npos)
      << told.err;
  CliRun quiet;
  MinimaOf(folder.Path(), "lin.csv", true, &quiet);
  EXPECT_EQ(quiet.err.find("name \"id\""), std::string::npos) << quiet.err;
}

TEST(CatalogueOnTheCommandLine, RowsTimeScalesAndFixedWidthTablesGiveTheDocumentedMinima) {
  TempFolder folder;
  WriteFile(folder / "doc.csv", kDocumented);
  // Every row's epoch in HJD: the minima of --elements hjd.
  WriteFile(folder / "scaled.csv",
            "name,ra,dec,epoch,period,duration,phase2,time scale\n"
            "bet Per,03 08 10.13,+40 57 20.4,2455528.105,2.867326,9.6,,HJD\n"
            "V0 Sex,12 30 00.0,-00 30 00,2455000.5,0.8,2.4,0.5,HJD\n"
            "TW And,00 03 18.18,+32 50 44.4,2452501.8802,4.1227286,,,HJD\n");
  // Each call runs the same search and differs only in the arguments added at the end, which name
  // the catalogue and how to read it.
  const auto minima = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"predict", "--no-settings", "-q", "--date", "2026-12-22",
                                     "--nights", "20", "--format", "csv", "--secondary",
                                     "--min-star", "0", "--max-sun", "90"};
    args.insert(args.end(), extra.begin(), extra.end());
    const CliRun r = RunCli(folder.Path(), args);
    EXPECT_EQ(r.status, 0) << r.err;
    return Minima(r.out);
  };
  const std::vector<std::string> hjd = minima({"--catalogue", "doc.csv", "--elements", "hjd"});
  ASSERT_GT(hjd.size(), 40u);
  // Shows that the time scale moves the minima. Without this, the next check would also pass if
  // both the option and the column were ignored.
  EXPECT_NE(hjd, minima({"--catalogue", "doc.csv"}));
  EXPECT_EQ(minima({"--catalogue", "scaled.csv"}), hjd);

  // Byte positions count from 1 and include both ends: bytes 33-44 of the first row hold
  // "2455528.1050". The sign of the declination has a column of its own, apart from the degrees.
  WriteFile(folder / "ReadMe",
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
            "--------------------------------------------------------------------------------\n");
  // The columns must stay aligned with the description above. The last row ends at byte 54, before
  // the duration's bytes 56-59, so it also covers a line shorter than the full width with an
  // optional value left out.
  WriteFile(folder / "table1.dat",
            "bet Per 03 08 10.13 +40 57 20.4 2455528.1050 2.8673260  9.6\n"
            "V0 Sex  12 30 00.00 -00 30 00.0 2455000.5000 0.8000000  2.4\n"
            "TW And  00 03 18.18 +32 50 44.4 2452501.8802 4.1227286\n");
  // The table has no column for the secondary's phase, while doc.csv gives 0.5 for V0 Sex. The
  // lists agree only if a secondary without a phase is put at 0.5.
  EXPECT_EQ(minima({"--catalogue", "table1.dat", "--readme", "ReadMe", "--elements", "hjd"}), hjd);
}

TEST(CatalogueOnTheCommandLine, WhatCannotBeToldStopsTheRunInOneLine) {
  TempFolder folder;
  // A duration of 0.3 is shorter than the period of 1.0 day whether it means hours or days, so the
  // values cannot settle the unit.
  WriteFile(folder / "unclear.csv", "name,ra,dec,epoch,period,d\nA,1,2,2455528.1,1.0,0.3\n");
  WriteFile(folder / "equinox.csv", "name,ra,dec,epoch,period\nA,1,2,2000,1.5\n");
  WriteFile(folder / "doc.csv", kDocumented);
  struct Row {
    std::vector<std::string> args;
    int status;
    const char* line;
  };
  // Status 65 goes with a file whose contents leave a doubt, 64 with a --columns argument that is
  // malformed, names an absent column or has no catalogue to apply to.
  const Row rows[] = {
      {{"--catalogue", "unclear.csv"}, 65,
       "unclear.csv: column \"d\" may hold hours or days (0 rows fit only days, 0 only hours): "
       "--columns duration=d:hours or duration=d:days settles it"},
      {{"--catalogue", "equinox.csv"}, 65,
       "equinox.csv: column \"epoch\" holds 1950 or 2000 on every row, the coordinates' equinox, "
       "and no other column gives the epoch of minimum (--columns epoch=COLUMN names it)"},
      {{"--catalogue", "doc.csv", "--columns", "epoch=t0"}, 64,
       "doc.csv has no column \"t0\" as --columns names it"},
      {{"--catalogue", "doc.csv", "--columns", "epoch"}, 64,
       "--columns epoch: use MEANING=COLUMN[+COLUMN][:UNIT],... (e.g. "
       "name=id+cons,epoch=e0_hjd,duration=d:days; meanings name, ra, dec, epoch, period, "
       "frequency, duration, phase2, duration2, component, scale, equinox, max, min, depth, vartype, "
       "priority, each once; COLUMN none "
       "ignores one)"},
      {{"--columns", "epoch=t0"}, 64, "--columns goes with --catalogue"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> args = {"predict", "--no-settings", "-q"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    SCOPED_TRACE(row.line);
    const CliRun r = RunCli(folder.Path(), args);
    EXPECT_EQ(r.status, row.status);
    // The whole of standard error is compared, so a second message would fail, and -q must not
    // silence a refusal. Standard output must stay empty: no header or partial listing before the
    // stop.
    EXPECT_EQ(r.err, std::string("dravonelle: ") + row.line + "\n");
    EXPECT_EQ(r.out, "");
  }
  // The unit named settles it.
  const CliRun settled = RunCli(folder.Path(), {"predict", "--no-settings", "-q", "--catalogue", "unclear.csv",
                                                "--columns", "duration=d:hours"});
  // The same file as the first refused row. No date is given, so only the status is checked and
  // not the minima.
  EXPECT_EQ(settled.status, 0) << settled.err;
}

TEST(CatalogueOnTheCommandLine, AnEpochCenturiesAwayIsWarnedOf) {
  TempFolder folder;
  // The first epoch lacks its leading digits: 5528.105 is 2455528.105 less 2450000. The second is
  // a full JD in the same column, so the doubt concerns one row and not the whole column.
  WriteFile(folder / "far.csv",
            "name,ra,dec,hjd0,period\nbet Per,03 08 10.13,+40 57 20.4,5528.105,2.867326\n"
            "TW And,00 03 18.18,+32 50 44.4,2452501.8802,4.1227286\n");
  const CliRun r = RunCli(folder.Path(), {"predict", "--no-settings", "-q", "--date", "2026-12-22",
                                          "--nights", "1", "--elements", "hjd", "--catalogue", "far.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The short value is taken as JD - 2400000, giving 2405528.105 in 1874, and 2026 less 1874 is
  // the 152 years. The row is counted without the header and the line with it. The exact match
  // also proves that TW And draws no warning and that -q keeps this one.
  EXPECT_EQ(r.err,
            "dravonelle: far.csv row 1 (line 2), star \"bet Per\": the epoch (column \"hjd0\", JD "
            "2405528.1050) is in 1874, 152 years before the search; read as JD - 2450000 it would be "
            "in 2010 (--columns epoch=hjd0:hjd-2450000)\n");
}

}  // namespace
}  // namespace dravo
