// The start date from today's date text, and the field texts as the
// dialogue and the command line take them.

#include "session/run_settings.h"

#include <gtest/gtest.h>

#include "session/field_text.h"

namespace dravo {
namespace {

TEST(SetStartDate, TodayGivesTheDateTextsAndNumbers) {
  struct Case {
    const char* today;
    const char* year;
    const char* month;
    const char* day;
    int y, m, d;
  };
  const Case cases[] = {
      {"03-05-2026", "2026", " 3", " 5", 2026, 3, 5},
      {"12-31-1999", "1999", " 12", " 31", 1999, 12, 31},
      {"01-01-0999", " 999", " 1", " 1", 999, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.today);
    RunParameters p;
    SetStartDate(p, c.today);
    EXPECT_EQ(p.YearText, c.year);
    EXPECT_EQ(p.MonthText, c.month);
    EXPECT_EQ(p.DayText, c.day);
    EXPECT_EQ(p.Year, c.y);
    EXPECT_EQ(p.Month, c.m);
    EXPECT_EQ(p.Day, c.d);
  }
}

// A refused text changes nothing; a taken one sets the text and its number.
TEST(SetFieldText, TakesOrRefusesAsTheParameterScreenDoes) {
  struct Case {
    Field field;
    const char* text;
    std::optional<FieldRefusal> refusal;
  };
  const Case cases[] = {
      {Field::TimeZone, "-5", std::nullopt},
      {Field::TimeZone, "40000", FieldRefusal::IntegerOverflow},
      {Field::Numdays, "7.5", std::nullopt},  // halves to even: 8
      {Field::Longitude, "1E309", FieldRefusal::NumberOverflow},
      {Field::MaxSun, "abc", std::nullopt},   // no digits: 0, as typed answers
      {Field::MinStar, "1D400", FieldRefusal::NumberOverflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RunParameters p;
    const RunParameters before = p;
    EXPECT_EQ(SetFieldText(p, c.field, c.text), c.refusal);
    EXPECT_EQ(FieldText(p, c.field), c.refusal ? FieldText(before, c.field) : std::string(c.text));
  }
  RunParameters p;
  ASSERT_FALSE(SetFieldText(p, Field::Numdays, "7.5"));
  EXPECT_EQ(p.Numdays, 8);
  ASSERT_FALSE(SetFieldText(p, Field::Latitude, "-0.30"));
  EXPECT_EQ(p.Latitude, -0.30);
  EXPECT_DOUBLE_EQ(p.LatitudeDegrees, -0.5);
}

}  // namespace
}  // namespace dravo
