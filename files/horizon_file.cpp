// The horizon file: lines of azimuth and altitude, read into a profile that
// is interpolated linearly in azimuth and wraps at 360 degrees.

#include "files/horizon_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#include "files/text_reader.h"

namespace dravo {
namespace {

// Turns the bytes of a horizon file into either a sorted list of points or one refusal, and
// answers altitude queries from that list. ReadHorizonFile loads the bytes and hands them to
// ReadHorizonBytes, which splits them into lines, has PointOfLine check each one and stops at the
// first refusal. The order check there matters later, because AltitudeAt does a binary search that
// needs azimuths that never decrease.
constexpr double kFullTurn = 360;  // degrees

// A comma separates fields, so it cannot be a decimal mark: "12,5" is azimuth 12 and altitude 5.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; }

// The next field of `line` from `pos`: the characters up to a separator,
// the separators before it skipped. Empty at the end of the line.
std::string_view NextField(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && IsSeparator(line[pos])) ++pos;
  const std::size_t begin = pos;
  while (pos < line.size() && !IsSeparator(line[pos])) ++pos;
  return line.substr(begin, pos - begin);
}

// A decimal number with an optional sign ("+12.5", "-3", "1e2"); nullopt
// for anything else, infinities and NaN included.
std::optional<double> NumberOf(std::string_view text) {
  // std::from_chars does not accept a leading plus, so it is taken off first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters, as in "12x", where from_chars alone would succeed
  // with 12.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

HorizonResult Refused(HorizonFailure failure, std::size_t line, std::string_view text = {}) {
  HorizonResult result;
  result.error.failure = failure;
  result.error.line = line;
  // Copied, because `text` is a view into the file's bytes, which ReadHorizonFile drops when it
  // returns.
  result.error.text = std::string(text);
  return result;
}

// One line of points: nothing for a blank or comment line, a point, or a
// refusal in `refusal`.
std::optional<HorizonPoint> PointOfLine(std::string_view line, std::size_t number,
                                        std::optional<HorizonResult>& refusal) {
  const std::size_t text = line.find_first_not_of(" \t");
  // Tested before NextField, which would skip a leading semicolon as a separator: ";10 5" is a
  // comment, "10;5" a point.
  if (text == std::string_view::npos || line[text] == '#' || line[text] == ';') return std::nullopt;
  std::size_t pos = text;
  const std::string_view first = NextField(line, pos);
  // Reached when the line holds only separators, such as ",,".
  if (first.empty()) {
    refusal = Refused(HorizonFailure::NotANumber, number, line.substr(text));
    return std::nullopt;
  }
  const std::optional<double> azimuth = NumberOf(first);
  if (!azimuth) {
    refusal = Refused(HorizonFailure::NotANumber, number, first);
    return std::nullopt;
  }
  const std::string_view second = NextField(line, pos);
  if (second.empty()) {
    refusal = Refused(HorizonFailure::OneNumber, number, first);
    return std::nullopt;
  }
  const std::optional<double> altitude = NumberOf(second);
  if (!altitude) {
    refusal = Refused(HorizonFailure::NotANumber, number, second);
    return std::nullopt;
  }
  if (const std::string_view extra = NextField(line, pos); !extra.empty()) {
    // `pos` is just past the extra field, so stepping back by its size quotes the rest of the
    // line: "10 20 abc def" reports "abc def".
    refusal = Refused(HorizonFailure::ExtraText, number, line.substr(pos - extra.size()));
    return std::nullopt;
  }
  // Both 0 and 360 are accepted, so a file may close the circle with a last point at 360.
  if (!(*azimuth >= 0 && *azimuth <= kFullTurn)) {
    refusal = Refused(HorizonFailure::AzimuthRange, number, first);
    refusal->error.value = *azimuth;
    return std::nullopt;
  }
  if (!(*altitude >= -90 && *altitude <= 90)) {
    refusal = Refused(HorizonFailure::AltitudeRange, number, second);
    refusal->error.value = *altitude;
    return std::nullopt;
  }
  return HorizonPoint{*azimuth, *altitude};
}

}  // namespace

// Keeps the points in the order given; AltitudeAt relies on them being sorted by azimuth.
HorizonProfile::HorizonProfile(std::vector<HorizonPoint> points) : points_(std::move(points)) {
  for (const HorizonPoint& p : points_) highest_ = std::max(highest_, p.altitude);
}

double HorizonProfile::AltitudeAt(double azimuth) const {
  if (points_.empty() || !std::isfinite(azimuth)) return -90;
  if (points_.size() == 1) return points_.front().altitude;
  // Brings any finite azimuth into one turn; fmod keeps the sign, so -10 stays -10 and becomes 350
  // on the next line.
  long double a = std::fmod(static_cast<long double>(azimuth), kFullTurn);
  if (a < 0) a += kFullTurn;
  const auto after = std::upper_bound(points_.begin(), points_.end(), a,
                                      [](long double x, const HorizonPoint& p) { return x < p.azimuth; });
  // The segment around `a`: from the point before it to the one after,
  // across north when `a` lies before the first point or after the last.
  const HorizonPoint& left = after == points_.begin() ? points_.back() : *(after - 1);
  const HorizonPoint& right = after == points_.end() ? points_.front() : *after;
  // The neighbour across north is shifted by a turn so that the azimuths increase from left to
  // right. With points (20, 40) and (350, 10), azimuth 5 gives leftAz -10, rightAz 20, t = 15 / 30
  // and altitude 25.
  const long double leftAz = after == points_.begin() ? left.azimuth - kFullTurn : left.azimuth;
  const long double rightAz = after == points_.end() ? right.azimuth + kFullTurn : right.azimuth;
  long double value = 0;
  // Guards the division below against a segment of no width.
  if (rightAz - leftAz <= 0) {
    value = std::max(left.altitude, right.altitude);
  } else {
    const long double t = (a - leftAz) / (rightAz - leftAz);
    value = left.altitude + t * (static_cast<long double>(right.altitude) - left.altitude);
  }
  // A vertical step at exactly this azimuth: the higher side.
  for (auto at = after; at != points_.begin() && (at - 1)->azimuth == a; --at) {
    value = std::max(value, static_cast<long double>((at - 1)->altitude));
  }
  return static_cast<double>(value);
}

HorizonResult ReadHorizonBytes(std::string_view bytes) {
  // Left in place, the byte order mark would become part of the first field and that line would be
  // refused.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::vector<HorizonPoint> points;
  std::size_t number = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    ++number;
    std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(pos, end - pos);
    pos = end;
    if (pos < bytes.size() && bytes[pos] == '\r') {
      // CR LF is taken as one line end, so that the line numbers in refusals stay right.
      ++pos;
      if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    } else if (pos < bytes.size()) {
      ++pos;  // LF
    }
    std::optional<HorizonResult> refusal;
    const std::optional<HorizonPoint> point = PointOfLine(line, number, refusal);
    // Checked before `point`, which is empty for a refused line as well as for a blank or comment
    // one.
    if (refusal) return std::move(*refusal);
    if (!point) continue;
    // Equal azimuths pass, which is how a file describes a vertical step.
    if (!points.empty() && point->azimuth < points.back().azimuth) {
      HorizonResult result = Refused(HorizonFailure::OutOfOrder, number);
      result.error.value = point->azimuth;
      result.error.previous = points.back().azimuth;
      return result;
    }
    // Tested before adding, so exactly kHorizonMaxPoints points are still accepted; blank and
    // comment lines do not count.
    if (points.size() == kHorizonMaxPoints) return Refused(HorizonFailure::TooManyPoints, number);
    points.push_back(*point);
  }
  if (points.empty()) return Refused(HorizonFailure::NoPoints, 0);
  HorizonResult result;
  result.profile = HorizonProfile(std::move(points));
  return result;
}

HorizonResult ReadHorizonFile(const std::string& path) {
  FileReadError readError;
  const std::optional<std::string> bytes = ReadWholeFile(path, readError, kHorizonMaxBytes);
  if (!bytes) {
    // EFBIG gets its own failure, apart from the other read errors, which carry the system's
    // words.
    if (readError.systemError == EFBIG) return Refused(HorizonFailure::TooLarge, 0);
    HorizonResult result = Refused(HorizonFailure::CannotOpen, 0);
    result.error.systemReason =
        readError.systemReason.empty() ? std::strerror(readError.systemError) : readError.systemReason;
    return result;
  }
  return ReadHorizonBytes(*bytes);
}

}  // namespace dravo
