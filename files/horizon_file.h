#pragma once

// A horizon profile: the lowest altitude at which a star can be seen from a
// site, as a function of azimuth, in the plain text form observatory
// programs share. Each line holds two numbers, azimuth then altitude, in
// degrees (azimuth from north through east, 0 to 360; altitude -90 to 90),
// separated by blanks, tabs, a comma or a semicolon. Blank lines and lines
// whose first character other than a blank is '#' or ';' are skipped. The
// points go in azimuth order (two at one azimuth make a vertical step);
// between them the altitude is interpolated linearly in azimuth, and past
// the last point it runs on linearly to the first one at its azimuth + 360.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravo {

// One point of the profile, degrees.
struct HorizonPoint {
  double azimuth = 0;
  double altitude = 0;
};

// The profile read from a file: at least one point, in azimuth order.
class HorizonProfile {
 public:
  HorizonProfile() = default;
  explicit HorizonProfile(std::vector<HorizonPoint> points);

  // The lowest visible altitude (degrees) at `azimuth` (degrees, any value:
  // taken modulo 360). Linear between neighbouring points (extended
  // precision, stored as double); at an azimuth with a vertical step, the
  // higher of the two. An empty profile gives -90.
  double AltitudeAt(double azimuth) const;
  // The highest altitude of any point (and so of the whole profile).
  double Highest() const { return highest_; }
  const std::vector<HorizonPoint>& Points() const { return points_; }

 private:
  std::vector<HorizonPoint> points_;
  double highest_ = -90;
};

// Why a horizon file was refused.
enum class HorizonFailure {
  None,
  CannotOpen,    // systemReason says why
  TooLarge,      // more than kHorizonMaxBytes
  NoPoints,      // only blank and comment lines
  NotANumber,    // `text` is neither a number nor a comment
  OneNumber,     // a line with an azimuth and no altitude
  ExtraText,     // `text` follows the two numbers
  AzimuthRange,  // `value` is outside 0..360
  AltitudeRange, // `value` is outside -90..90
  OutOfOrder,    // `value` comes after the greater azimuth `previous`
  TooManyPoints, // more than kHorizonMaxPoints
};

struct HorizonError {
  HorizonFailure failure = HorizonFailure::None;
  std::size_t line = 0;  // 1-based, for the failures of a line
  std::string text;      // the field refused, as it stands (shortened by the messages)
  double value = 0;
  double previous = 0;
  std::string systemReason;
};

// 4 MiB and 100,000 points: a profile measured every hundredth of a degree
// fits many times over.
inline constexpr std::size_t kHorizonMaxBytes = std::size_t{4} << 20;
inline constexpr std::size_t kHorizonMaxPoints = 100000;

struct HorizonResult {
  std::optional<HorizonProfile> profile;  // absent: `error` says why
  HorizonError error;
};

// Reads a profile from the bytes of a file. Lines end with LF, CR LF or CR;
// a UTF-8 byte order mark at the start is dropped.
HorizonResult ReadHorizonBytes(std::string_view bytes);

// Reads the horizon file at `path` (a regular file of at most
// kHorizonMaxBytes).
HorizonResult ReadHorizonFile(const std::string& path);

}  // namespace dravo
