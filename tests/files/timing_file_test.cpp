// Reading an observer's times of minimum: the header shapes (scale in a
// column or in the time column's name, reduced and full dates, errors in
// days, minutes or seconds), refused rows with their messages (from the
// message table), and the files that cannot be read at all.

#include "files/timing_file.h"
#include "messages/fit_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace dravo {
namespace {

TEST(TimingFile, HeaderShapesGiveTheSameTiming) {
  // HJD 2459123.45678 of a secondary minimum with an error of 0.0007 d.
  struct Case {
    const char* csv;
    bool sigma;
  };
  // All seven must come to the reduced date 59123.45678. With HJD-2450000 in the header,
  // 9123.45678 gains 50000; the modified date 59122.95678 gains 0.5, because that count starts
  // half a day later. The errors become days: 1.008 min / 1440 and 60.48 s / 86400 are both
  // 0.0007.
  const Case cases[] = {
      {"star,time,type,scale,sigma\nV471 Tau,2459123.45678,II,HJD,0.0007\n", true},
      {"Star,HJD,Min type,Error (d)\nV471 Tau,2459123.45678,2,0.0007\n", true},
      {"object,\"HJD-2400000\",kind,e_time (min)\nV471 Tau,59123.45678,sec,1.008\n", true},
      {"name,HJD-2450000,type,sigma [s]\nV471 Tau,9123.45678,S,60.48\n", true},
      {"id,T (HJD),Type,frame\n\"V471 Tau\",2459123.45678,Secondary,hjd\n", false},
      {"\xEF\xBB\xBF Star ,time of minimum,type,time scale,extra\r\nV471 Tau,59123.45678,II,HJD_UTC,x\r\n", false},
      {"star,hmjd,type\nV471 Tau,59122.95678,II\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv);
    const TimingResult read = ReadTimingBytes(c.csv);
    ASSERT_TRUE(read.ok) << DescribeTimingError("t.csv", read.error);
    ASSERT_EQ(read.timings.size(), 1u);
    const MinimumTiming& t = read.timings[0];
    EXPECT_EQ(t.star, "V471 Tau");
    // A double near 2459123 has steps of about 5e-10, so taking 2400000 from a full date leaves a
    // small rounding error. The tolerance lies just above it.
    EXPECT_NEAR(t.time, 59123.45678, 1e-9);
    EXPECT_TRUE(t.secondary);
    EXPECT_EQ(t.scale, TimingScale::Hjd);
    // Has to stop the test on a mismatch, because the value is dereferenced below.
    ASSERT_EQ(t.sigmaDays.has_value(), c.sigma);
    if (c.sigma) {
      EXPECT_NEAR(*t.sigmaDays, 0.0007, 1e-12);
    }
  }
}

TEST(TimingFile, ScalesTypesAndErrorsPerRow) {
  // Scale and date form are settled row by row: a full and a reduced date may stand in the same
  // column. An empty sigma and a sigma of 0 both leave sigmaDays without a value.
  const TimingResult read = ReadTimingBytes(
      "star,time,type,scale,sigma\n"
      "A,2459000.1,I,JD,\n"
      "A,59000.6,P,BJD_TDB,0\n"
      "A,2459001.1,1,bjd,0.001\n");
  ASSERT_TRUE(read.ok);
  ASSERT_EQ(read.timings.size(), 3u);
  EXPECT_EQ(read.timings[0].scale, TimingScale::Jd);
  EXPECT_FALSE(read.timings[0].sigmaDays);
  EXPECT_EQ(read.timings[1].scale, TimingScale::Bjd);
  EXPECT_FALSE(read.timings[1].sigmaDays) << "0 is no error given";
  EXPECT_FALSE(read.timings[2].secondary);
  EXPECT_EQ(read.timings[2].row, 3u);
  EXPECT_EQ(read.timings[2].line, 4u);
}

TEST(TimingFile, RefusedRowsAreNamed) {
  // Each of the first six rows has one defect of a different kind and the last is good, so the
  // problems must come back in row order, one for each refused row.
  const std::string csv =
      "star,time,type,scale,sigma\n"
      "A,2459000.1,III,HJD,\n"
      "A,abc,I,HJD,\n"
      "A,2459000.1,I,BJD_UTC,\n"
      ",2459000.1,I,HJD,\n"
      "A,2459000.1,I,HJD,-1\n"
      "A,2459000.1,I\n"
      "A,2459000.1,I,HJD,0.001\n";
  const TimingResult read = ReadTimingBytes(csv);
  // By default a refused row does not fail the read; the good rows are still returned and the
  // others are listed in problems.
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.timings.size(), 1u);
  EXPECT_EQ(read.rowsSkipped, 6u);
  ASSERT_EQ(read.problems.size(), 6u);
  EXPECT_EQ(DescribeTimingProblem("t.csv", read.problems[0]),
            "t.csv row 1 (line 2), column \"type\": \"III\" is not a minimum type (I or II)");
  EXPECT_EQ(DescribeTimingProblem("t.csv", read.problems[1]), "t.csv row 2 (line 3), column \"time\": \"abc\" is not a number");
  EXPECT_EQ(DescribeTimingProblem("t.csv", read.problems[2]),
            "t.csv row 3 (line 4), column \"scale\": \"BJD_UTC\" is not a time scale (JD, HJD or BJD_TDB)");
  EXPECT_EQ(DescribeTimingProblem("t.csv", read.problems[3]), "t.csv row 4 (line 5), column \"star\" is empty");
  EXPECT_EQ(DescribeTimingProblem("t.csv", read.problems[4]),
            "t.csv row 5 (line 6), column \"sigma\": \"-1\" is not an error (0 or more)");
  // The row has three fields where the header names five, so the message blames the row as a whole
  // and no single column.
  EXPECT_EQ(DescribeTimingProblem("t.csv", read.problems[5]), "t.csv row 6 (line 7): has fewer fields than the header");

  // With strict set, the same bytes fail as a whole with BadRow.
  const TimingResult strict = ReadTimingBytes(csv, /*strict=*/true);
  EXPECT_FALSE(strict.ok);
  EXPECT_EQ(strict.error.failure, TimingFailure::BadRow);
}

TEST(TimingFile, ScaleColumnAndNameMustAgree) {
  // The time column's name already fixes the scale as BJD_TDB. A scale cell may be empty, but one
  // that says otherwise gets its row refused rather than overriding the name.
  const TimingResult read = ReadTimingBytes("star,bjd,type,scale\nA,2459000.1,I,HJD\nA,2459000.1,I,\n");
  ASSERT_TRUE(read.ok);
  ASSERT_EQ(read.problems.size(), 1u);
  EXPECT_EQ(DescribeTimingProblem("t.csv", read.problems[0]),
            "t.csv row 1 (line 2), column \"scale\": \"HJD\" disagrees with the time column's name (BJD_TDB)");
  ASSERT_EQ(read.timings.size(), 1u);
  EXPECT_EQ(read.timings[0].scale, TimingScale::Bjd) << "an empty scale takes the column's";
}

TEST(TimingFile, FilesThatCannotBeRead) {
  struct Case {
    const char* csv;
    TimingFailure failure;
    const char* message;
  };
  // A header with none of the known names is NotRecognised, while one that lacks a single needed
  // column is told which. Without a scale column, a time column called just "time" gives NoScale,
  // since no scale is assumed. "star" and "name" both mean the star, so having both is refused.
  const Case cases[] = {
      {"", TimingFailure::NoHeader, "t.csv is empty: the first row must name the columns"},
      {"a,b,c\n1,2,3\n", TimingFailure::NotRecognised,
       "t.csv line 1: the first row does not name the columns (it needs star, time, type; scale or a time "
       "column named hjd, bjd or jd; sigma optional)"},
      {"star,time,scale\n", TimingFailure::MissingColumn, "t.csv has no \"type\" column"},
      {"star,time,type\nA,1,I\n", TimingFailure::NoScale,
       "t.csv gives no time scale: add a \"scale\" column (JD, HJD or BJD_TDB) or name the \"time\" column hjd, bjd or jd"},
      {"star,name,time,type,scale\n", TimingFailure::DuplicateColumn,
       "t.csv: columns \"star\" and \"name\" name the same value"},
      {"star,\"time,type\n", TimingFailure::BadHeader, "t.csv line 1: the header row has a quoted field that is never closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv);
    const TimingResult read = ReadTimingBytes(c.csv);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error.failure, c.failure);
    EXPECT_EQ(DescribeTimingError("t.csv", read.error), c.message);
  }
  const TimingResult missing = ReadTimingFile("/nonexistent/timings.csv");
  EXPECT_EQ(missing.error.failure, TimingFailure::CannotOpen);
  // The system's own reason is shown here, unlike the star file message, which says "File not
  // found" for the same error.
  EXPECT_EQ(DescribeTimingError("timings.csv", missing.error), "timings.csv cannot be opened: No such file or directory");
}

}  // namespace
}  // namespace dravo
