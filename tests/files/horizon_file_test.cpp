// The horizon file: the forms observatory programs write (blanks, tabs,
// commas, comment lines, CR LF), the interpolation with its wrap at north
// and its vertical steps, and every refusal with the line it names.

#include "files/horizon_file.h"
#include "messages/horizon_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace dravo {
namespace {

// Reads horizon text from memory and checks the points, the altitudes interpolated between them
// and the wording of refusals. A refused text leaves the result without a profile, so the tests
// look at that first and hand the error, with a file name, to DescribeHorizonError. The same
// profile must come out of LF, CR LF and CR line ends and with a byte-order mark; a semicolon
// separates when it stands between two numbers and opens a comment at the start of a line.
TEST(HorizonFile, FormsOfTheSameProfileReadAlike) {
  const char* const forms[] = {
      "0 10\n90 20\n180 30\n270 20\n",
      "# my garden\r\n0\t10\r\n\r\n90,20\r\n; the roof\r\n  180 ; 30\r\n270   20",
      "\xEF\xBB\xBF+0 1e1\r90 20.0\r180 30\r270 20\r",
  };
  for (const char* text : forms) {
    SCOPED_TRACE(text);
    const HorizonResult read = ReadHorizonBytes(text);
    ASSERT_TRUE(read.profile) << DescribeHorizonError("h.txt", read.error);
    ASSERT_EQ(read.profile->Points().size(), 4u);
    EXPECT_EQ(read.profile->Points()[2].azimuth, 180);
    EXPECT_EQ(read.profile->Points()[2].altitude, 30);
    EXPECT_EQ(read.profile->Highest(), 30);
  }
}

TEST(HorizonFile, InterpolatedInAzimuthAcrossNorthWithSteps) {
  const HorizonResult read = ReadHorizonBytes("20 10\n100 30\n100 50\n200 50\n300 10\n");
  ASSERT_TRUE(read.profile);
  const HorizonProfile& h = *read.profile;
  struct Case {
    double azimuth, altitude;
  };
  // Halfway from 20 to 100, at 60, the altitude is 10 + 20 * 40 / 80 = 20. At the step the later
  // point counts: 99.99 still gives 29.9975, 100 itself gives 50. Azimuths beyond the circle are
  // brought back by a full turn, so -60 reads as 300 and 420 as 60.
  const Case cases[] = {
      {20, 10},   {60, 20},     {99.99, 29.9975}, {100, 50},  {100.01, 50}, {250, 30},
      {300, 10},  {340, 10},    {0, 10},         {360, 10},  {-60, 10},    {420, 20},
      {10, 10},   {330, 10},
  };
  for (const Case& c : cases) EXPECT_NEAR(h.AltitudeAt(c.azimuth), c.altitude, 1e-9) << c.azimuth;

  // Across north the line runs from the last point to the first + 360.
  const HorizonProfile wrap({{90, 0}, {270, 40}});
  // The line falls from 40 at 270 to 0 at 450. North counts as 360 here: 40 - 40 * 90 / 180 = 20;
  // and 45 counts as 405, which gives 10.
  EXPECT_NEAR(wrap.AltitudeAt(0), 20, 1e-12);
  EXPECT_NEAR(wrap.AltitudeAt(315), 30, 1e-12);
  EXPECT_NEAR(wrap.AltitudeAt(45), 10, 1e-12);
  // A single point has no neighbour to interpolate to, so it holds for the whole circle.
  EXPECT_EQ(HorizonProfile({{123, 17}}).AltitudeAt(5), 17);
}

TEST(HorizonFile, RefusalsNameTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"# nothing\n\n", "horizon file \"h.txt\" holds no point (lines of azimuth and altitude in degrees)"},
      {"0 5\nnorth 5\n",
       "horizon file \"h.txt\" line 2: \"north\" is not a number (each line: azimuth and altitude in degrees)"},
      {"0 5\r\n90 5°\r\n",
       "horizon file \"h.txt\" line 2: \"5°\" is not a number (each line: azimuth and altitude in degrees)"},
      {"0 5\n\n45\n", "horizon file \"h.txt\" line 3: azimuth \"45\" has no altitude after it"},
      {"0 5 7 # x\n",
       "horizon file \"h.txt\" line 1: \"7 # x\" follows the azimuth and the altitude (a comment line begins with # or ;)"},
      {"361 5\n", "horizon file \"h.txt\" line 1: azimuth 361 is outside 0 to 360 degrees"},
      {"10 -91\n", "horizon file \"h.txt\" line 1: altitude -91 is outside -90 to 90 degrees"},
      {"0 5\n10 5\n5 3\n",
       "horizon file \"h.txt\" line 3: azimuth 5 comes after 10: the points must go in azimuth order"},
      {"0 nan\n", "horizon file \"h.txt\" line 1: \"nan\" is not a number (each line: azimuth and altitude in degrees)"},
      {"1e999 0\n",
       "horizon file \"h.txt\" line 1: \"1e999\" is not a number (each line: azimuth and altitude in degrees)"},
  };
  for (const Case& c : cases) {
    const HorizonResult read = ReadHorizonBytes(c.text);
    EXPECT_FALSE(read.profile) << c.text;
    EXPECT_EQ(DescribeHorizonError("h.txt", read.error), c.message);
  }
  const HorizonResult missing = ReadHorizonFile("/nonexistent/h.txt");
  EXPECT_EQ(missing.error.failure, HorizonFailure::CannotOpen);
  EXPECT_EQ(DescribeHorizonError("/nonexistent/h.txt", missing.error),
            "horizon file \"/nonexistent/h.txt\" cannot be read: No such file or directory");
}

}  // namespace
}  // namespace dravo
