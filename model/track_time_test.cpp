/*
 * Pins down the texts, orderings, emptiness rules and millisecond conversions of the race time
 * types. The table-driven part wraps each check in a function that yields a string, so formatting,
 * sorting and yes/no results share one expectation and one list of named cases. Two separate tests
 * cover the numeric side: ties, truncation and saturation in the conversions, and the agreement of
 * a displayed difference with the two times displayed beside it.
 */
#include "model/track_time.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Sorts with TrackTime's operator<, which puts empty times last, and joins the raw seconds with
// spaces. Raw seconds keep the empty values apart: 0 and -1 would both read "--:--.---" through
// ToString.
std::string Sorted(std::vector<TrackTime> times) {
  std::sort(times.begin(), times.end());
  std::string text;
  for (const auto& t : times) text += (text.empty() ? "" : " ") + fmt::format("{}", t.seconds());
  return text;
}

std::string Bool(bool value) { return value ? "true" : "false"; }

// Texts, orderings and the small predicates, all as the text a reader checks them by.
struct TextCase {
  // Becomes the suffix of the gtest name, so it must be unique in the list and made of letters and
  // digits.
  std::string name;
  // Called in the test body, not while the table is built, so a failure counts against its own
  // case.
  std::function<std::string()> text;
  std::string expected;
};

// gtest finds this overload by argument-dependent lookup when it prints a parameter; without it a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TimeTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(TimeTextTest, Text) { EXPECT_EQ(GetParam().text(), GetParam().expected); }

// Some cases guard a particular step. 59.9996 s prints its seconds as "60.000", which
// DefaultFormat has to carry into the next minute. The ceiling of -0.4 is -0, which must take the
// plus sign. A countdown of 0.9996 s rounds to 1000 ms before its seconds are taken, so the digit
// is 1 + 1 = 2. The function passed last names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Texts, TimeTextTest,
    testing::Values(
        TextCase{"RaceTime", [] { return TrackTime(83.456f).ToString(); }, "01:23.456"},
        TextCase{"RaceTimeShort", [] { return TrackTime(5.5f).ToString(); }, "00:05.500"},
        TextCase{"RaceTimeHour", [] { return TrackTime(3600.0f).ToString(); }, "60:00.000"},
        TextCase{"RaceTimeLong", [] { return TrackTime(6000.25f).ToString(); }, "100:00.250"},
        TextCase{"RaceTimeCarriesRoundedMinute", [] { return TrackTime(59.9996f).ToString(); }, "01:00.000"},
        TextCase{"ZeroIsEmpty", [] { return TrackTime(0.0f).ToString(); }, "--:--.---"},
        TextCase{"NegativeIsEmpty", [] { return TrackTime(-1.0f).ToString(); }, "--:--.---"},
        TextCase{"FromZeroMilliseconds", [] { return TrackTime::createFromMilliseconds(0).ToString(); }, "--:--.---"},
        TextCase{"DefaultFormatOfZero", [] { return TrackTime(0.0f).DefaultFormat(); }, "00:00.000"},
        TextCase{"EmptyFormat", [] { return TrackTime(12.0f).EmptyFormat(); }, "--:--.---"},
        TextCase{"DifferenceSlower", [] { return FormatTimeDifference("+", 0.25f); }, "+ 0.250"},
        TextCase{"DifferenceFaster", [] { return FormatTimeDifference("-", -1.034f); }, "- 1.034"},
        TextCase{"DifferenceJustUnderMinute", [] { return FormatTimeDifference("-", -59.9f); }, "- 59.900"},
        TextCase{"DifferenceMinute", [] { return FormatTimeDifference("+", 62.5f); }, "+ 01:02.500"},
        TextCase{"DifferenceOverMinute", [] { return FormatTimeDifference("+", 75.0f); }, "+ 01:15.000"},
        TextCase{"Reaction", [] { return FormatReactionTime(0.215f); }, "+ 0.215 sec"},
        TextCase{"PenaltyRoundsUp", [] { return Penalty::PenaltyTime(2.2f).ToString(); }, "+ 3 sec"},
        TextCase{"PenaltyZero", [] { return Penalty::PenaltyTime(0.0f).ToString(); }, "+ 0 sec"},
        TextCase{"PenaltyTenth", [] { return Penalty::PenaltyTime(0.1f).ToString(); }, "+ 1 sec"},
        TextCase{"PenaltyNegative", [] { return Penalty::PenaltyTime(-2.0f).ToString(); }, "- 2 sec"},
        TextCase{"PenaltyNegativeFraction", [] { return Penalty::PenaltyTime(-0.4f).ToString(); }, "+ 0 sec"},
        TextCase{"CountdownDigit", [] { return FormatCountdownDigit(2.3f); }, "3"},
        TextCase{"CountdownLastDigit", [] { return FormatCountdownDigit(0.4f); }, "1"},
        TextCase{"CountdownRoundsToMillisecond", [] { return FormatCountdownDigit(0.9996f); }, "2"},
        TextCase{"SortEmptyLast", [] { return Sorted({TrackTime(62.0f), TrackTime(), TrackTime(61.5f)}); }, "61.5 62 0"},
        // Two empty times compare by their raw values.
        TextCase{"SortEmptiesByRawValue", [] { return Sorted({TrackTime(0.0f), TrackTime(8.0f), TrackTime(-1.0f)}); }, "8 -1 0"},
        TextCase{"EmptyAfterTime", [] { return std::to_string(TrackTime(-1.0f).CompareTo(TrackTime(500.0f))); }, "1"},
        TextCase{"TimeBeforeEmpty", [] { return std::to_string(TrackTime(500.0f).CompareTo(TrackTime(0.0f))); }, "-1"},
        TextCase{"FasterFirst", [] { return std::to_string(TrackTime(61.5f).CompareTo(TrackTime(62.0f))); }, "-1"},
        TextCase{"SameTime", [] { return std::to_string(TrackTime(3.0f).CompareTo(TrackTime(3.0f))); }, "0"},
        TextCase{"EqualsIsExact", [] { return Bool(TrackTime(3.0f).Equals(TrackTime(std::nextafter(3.0f, 4.0f)))); }, "false"},
        TextCase{"EqualHashes", [] { return Bool(TrackTime(3.0f).GetHashCode() == TrackTime(3.0f).GetHashCode()); }, "true"},
        TextCase{"PenaltyZeroIsEmpty", [] { return Bool(Penalty::PenaltyTime(0.0f).isEmpty()); }, "true"},
        TextCase{"PenaltyTenthIsNotEmpty", [] { return Bool(Penalty::PenaltyTime(0.1f).isEmpty()); }, "false"},
        // Whole seconds past 16 bits are still seconds, not a wrapped-around nothing.
        TextCase{"PenaltyPast16BitsIsNotEmpty", [] { return Bool(Penalty::PenaltyTime(65536.0f).isEmpty()); }, "false"}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// 0.0025f and 0.0035f land on exactly 2.5 and 3.5 after the single-precision multiplication, so
// they go to the even neighbours 2 and 4; rounding halves up would give 3 for the first.
TEST(TrackTimeTest, MillisecondConversionsRoundTiesToEven) {
  struct Case {
    float seconds;
    std::int64_t milliseconds;
  };
  // 0.0005 s × 1000 is 0.5 exactly in float only for values built that way; use exact halves.
  const std::vector<Case> cases = {{0.75f, 750}, {83.456f, 83456}, {0.0025f, 2}, {0.0035f, 4},
                                   {-0.0025f, -2}, {1.0f, 1000}, {0.0f, 0}};
  // The streamed seconds tell which row failed, as the rows share one expectation.
  for (const auto& c : cases) {
    EXPECT_EQ(TrackTime(c.seconds).ToMilliseconds(), c.milliseconds) << c.seconds;
  }
  EXPECT_EQ(TrackTime::createFromMilliseconds(750).ToMilliseconds(), 750);
  // The expected value repeats the float division, because that division defines the result; exact
  // equality would be fragile against a decimal literal.
  EXPECT_EQ(TrackTime::createFromMilliseconds(83456).seconds(), 83456.0f / 1000.0f);
  EXPECT_EQ(TrackTime::createFromTimeSpan(std::chrono::milliseconds(1500)).seconds(), 1.5f);
  // 1e30 s lies far beyond 2^63 ms, so the result must saturate; a plain cast of such a float to
  // an integer is undefined.
  EXPECT_EQ(TrackTime(1e30f).ToMilliseconds(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(Penalty::Milliseconds::fromFloat(1.0f).count(), 1000u);
  // 12.3456 s is about 12345.6 ms: the penalty conversion cuts the fraction off, where
  // ToMilliseconds would round up to 12346.
  EXPECT_EQ(Penalty::Milliseconds::fromFloat(12.3456f).count(), 12345u);
}

// A difference on screen is the difference of the two times shown, never the float
// difference rounded on its own.
TEST(TrackTimeTest, DifferencesAddUpWithTheDisplayedTimes) {
  struct Case {
    float seconds, reference;
    std::string shownSeconds, shownReference, difference;
  };
  // The second row is a faster time, 52103 - 52131 = -28 ms. The last one gives 61500 - 1250 =
  // 60250 ms, which passes 60 s and so switches to the minute format.
  const std::vector<Case> cases = {
      // Rounded on its own, 52.12668 - 52.10722 is 0.019.
      {52.12668228149414f, 52.107215881347656f, "00:52.127", "00:52.107", "+ 0.020"},
      {52.1025505065918f, 52.1314582824707f, "00:52.103", "00:52.131", "- 0.028"},
      // Exact halves of a millisecond: the texts round to even, and so does the difference.
      {52.0625f, 52.0f, "00:52.062", "00:52.000", "+ 0.062"},
      {61.5f, 1.25f, "01:01.500", "00:01.250", "+ 01:00.250"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrackTime(c.seconds).ToString(), c.shownSeconds);
    EXPECT_EQ(TrackTime(c.reference).ToString(), c.shownReference);
    const float d = DisplayedDifference(c.seconds, c.reference);
    // FormatTimeDifference drops the number's own sign, so the sign is chosen here; equal times
    // get the plus.
    EXPECT_EQ(FormatTimeDifference(d >= 0 ? "+" : "-", d), c.difference) << c.seconds << " - " << c.reference;
  }
}

}  // namespace
