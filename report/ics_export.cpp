// The minima as an RFC 5545 calendar: each event built and serialized by
// libical and written on its own, inside the calendar's own lines.

#include <libical/ical.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "report/export_rows.h"

namespace dravo {
namespace {

// A UID part from a star's name: ASCII letters and digits kept, a blank or
// punctuation a '-', every byte beyond ASCII in hex ("β Lyr" gives
// "ceb2-Lyr"), so that different names give different parts.
std::string UidPart(const std::string& name) {
  std::string out;
  for (const char c : name) {
    // The cast comes first because char may be signed: a negative value would fail the 0x80 test
    // and is outside what std::isalnum accepts.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x", byte);
      out += hex;
    } else {
      out += std::isalnum(byte) ? c : '-';
    }
  }
  // A UID part is never empty: a star without a name becomes "star".
  return out.empty() ? std::string("star") : out;
}

// `value` to `decimals` places, exactly as printf's "%.*f" writes it
// (to_chars is held to the same correctly rounded digits).
std::string Fixed(double value, int decimals) {
  char text[400];  // the longest double, 309 digits, with its decimals
  const std::to_chars_result made =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (made.ec != std::errc()) {
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
  }
  return std::string(text, made.ptr);
}

// Builds one running paragraph. Each optional sentence brings its own leading ". " and leaves its
// end open, so any of them can be absent without stray punctuation; Event appends the dark-time
// sentence and the final period. Keep that pattern when adding a sentence.
std::string Description(const ExportRow& r, double spanHours) {
  std::string text = "Minimum " + IsoText(r.ut, true) + " (local " + IsoText(r.local) + "), azimuth " +
                     r.azimuthText + ", altitude " + r.altitudeText + " (JD " + r.jdText + ")";
  if (r.airmass) text += ", airmass " + Fixed(*r.airmass, 2);
  if (r.moon) {
    text += ". Moon " + Fixed(r.moon->altitude, 1) + " deg up, " +
            Fixed(r.moon->illuminatedFraction * 100, 0) + "% lit, " + Fixed(r.moon->distance, 1) +
            " deg away" + (r.moon->flagged ? " (moon)" : "");
  }
  if (r.eclipse) {
    text += ". The event is the eclipse, " + Fixed(r.eclipse->durationHours, 2) + " h: " +
            IsoText(r.eclipse->startLocal) + " to " + IsoText(r.eclipse->endLocal) + ", " +
            Fixed(r.eclipse->fraction * 100, 0) + "% observable";
  } else if (!(r.trust && r.trust->runStart)) {
    text += ". No eclipse duration known: the event spans " + Fixed(spanHours, 2) +
            " h centred on the minimum";
  }
  if (r.trust) {
    const ExportTrust& t = *r.trust;
    // A whole cycle count is written without decimals, any other with two: 1234 gives "1234",
    // 1234.5 gives "1234.50".
    text += ". " + Fixed(t.cycle, t.cycle == std::floor(t.cycle) ? 0 : 2) + " cycles (" + Fixed(t.years, 1) +
            " years) from the epoch";
    // Days to minutes: a sigma of 0.002 d is 2.88 min and reads "2.9 min".
    if (t.sigmaDays) text += ", uncertainty " + Fixed(*t.sigmaDays * 1440, 1) + " min (1 sigma)";
    if (t.stale) text += "; the elements are stale";
    if (t.runStart && t.runStartLocal && t.runEndLocal) {
      text += ". The event is the run (the eclipse with its margins): " + IsoText(*t.runStartLocal) + " to " +
              IsoText(*t.runEndLocal) + ", " + Fixed(t.runFraction * 100, 0) + "% observable";
    }
  }
  return text;
}

// A magnitude with its band: "10.38 V", "9.8".
std::string MagText(double mag, const std::string& band) {
  return Fixed(mag, 2) + (band.empty() ? "" : " " + band);
}

// What the catalogue says of the star, for its events.
std::string TraitsText(const StarTraits* t) {
  if (t == nullptr || !t->Any()) return "";
  std::vector<std::string> parts;
  if (t->magMax) parts.push_back("maximum " + MagText(*t->magMax, t->bandMax) + " mag");
  if (t->magMin) parts.push_back("minimum " + MagText(*t->magMin, t->bandMin) + " mag");
  if (t->depthMag) {
    parts.push_back("depth " + Fixed(*t->depthMag, 2) + " mag" +
                    (t->depthSource == DepthSource::MinMinusMax ? " (minimum less maximum)" : ""));
  }
  if (!t->varType.empty()) parts.push_back("type " + t->varType);
  if (t->priority) parts.push_back("priority " + Fixed(*t->priority, *t->priority == std::floor(*t->priority) ? 0 : 2));
  std::string text = ". Star: ";
  for (std::size_t k = 0; k < parts.size(); ++k) text += (k > 0 ? ", " : "") + parts[k];
  return text;
}

// The night's dark span, for the events of that night.
std::string DarkText(const ExportNight* n) {
  // No night carries the row's date, so the description simply goes without a dark-time sentence.
  if (n == nullptr) return "";
  // A span that lacks either end falls through to the empty text at the bottom.
  if (n->darkKind == "span" && n->darkBeginLocal && n->darkEndLocal) {
    return ". Dark (Sun below the limit) " + IsoText(*n->darkBeginLocal) + " to " +
           IsoText(*n->darkEndLocal);
  }
  if (n->darkKind == "all-night") return ". Dark all night";
  if (n->darkKind == "never") return ". Never dark";
  return "";
}

// The instant as libical reads IcsUtcText(t) (a UTC date-time), made from
// the fields without the text where they are a calendar's; beyond (a year
// of five digits) through the text, which libical refuses.
icaltimetype UtcTime(const ExportTime& t) {
  const auto in = [](int value, int low, int high) { return value >= low && value <= high; };
  if (!in(t.year, 0, 9999) || !in(t.month, 1, 12) || !in(t.day, 1, 31) || !in(t.hour, 0, 23) ||
      !in(t.minute, 0, 59) || !in(t.second, 0, 59)) {
    return icaltime_from_string(IcsUtcText(t).c_str());
  }
  icaltimetype out = icaltime_null_time();
  out.year = t.year;
  out.month = t.month;
  out.day = t.day;
  out.hour = t.hour;
  out.minute = t.minute;
  out.second = t.second;
  out.zone = icaltimezone_get_utc_timezone();
  return out;
}

// `night`: the night of the row's date in `data`, or null.
icalcomponent* Event(const ExportData& data, const ExportRow& r, const ExportNight* night,
                     const icaltimetype& now) {
  icalcomponent* event = icalcomponent_new_vevent();
  // At a named site the site too: the same minimum seen from two sites is
  // two events.
  const std::string site = data.site ? "-" + UidPart(*data.site) : std::string();
  const std::string uid =
      UidPart(r.star) + "-" + r.type + "-" + std::to_string(r.cycle) + site + "@dravonelle";
  icalcomponent_add_property(event, icalproperty_new_uid(uid.c_str()));
  icalcomponent_add_property(event, icalproperty_new_dtstamp(now));
  if (r.pick) {
    icalcomponent_add_property(event, icalproperty_new_dtstart(UtcTime(r.pick->windowStart)));
    icalcomponent_add_property(event, icalproperty_new_dtend(UtcTime(r.pick->windowEnd)));
  } else if (r.trust && r.trust->runStart && r.trust->runEnd) {
    icalcomponent_add_property(event, icalproperty_new_dtstart(UtcTime(*r.trust->runStart)));
    icalcomponent_add_property(event, icalproperty_new_dtend(UtcTime(*r.trust->runEnd)));
  } else if (r.eclipse) {
    icalcomponent_add_property(event, icalproperty_new_dtstart(UtcTime(r.eclipse->start)));
    icalcomponent_add_property(event, icalproperty_new_dtend(UtcTime(r.eclipse->end)));
  } else {
    // Half the span either side of the minimum's own second.
    const int half = static_cast<int>(std::lround(data.eventSpanHours * 1800));
    const icaltimetype minimum = UtcTime(r.ut);
    icalcomponent_add_property(
        event, icalproperty_new_dtstart(icaltime_add(minimum, icaldurationtype_from_int(-half))));
    icalcomponent_add_property(
        event, icalproperty_new_dtend(icaltime_add(minimum, icaldurationtype_from_int(half))));
  }
  const std::string summary =
      r.star + " - " + (r.type == "I" ? "primary" : "secondary") + " minimum";
  icalcomponent_add_property(event, icalproperty_new_summary(summary.c_str()));
  std::string description = Description(r, data.eventSpanHours) + DarkText(night) + TraitsText(r.traits);
  if (r.pick) {
    description += ". Planned from " + IsoText(r.pick->windowStart, true) + " to " +
                   IsoText(r.pick->windowEnd, true) + ", " + r.pick->scoreText;
  }
  description += ".";
  icalcomponent_add_property(event, icalproperty_new_description(description.c_str()));
  if (data.site) icalcomponent_add_property(event, icalproperty_new_location(data.site->c_str()));
  icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
  return event;
}

// The text of a component as libical serializes it; empty when it cannot.
std::string Serialized(icalcomponent* component) {
  // The _r form hands over a buffer that the caller must release, so the text is copied before the
  // free; freeing a null pointer does nothing.
  char* text = icalcomponent_as_ical_string_r(component);
  std::string out = text != nullptr ? text : "";
  std::free(text);
  return out;
}

// Turns a pending libical error into text and clears it, so that the next check sees only newer
// errors. Without one, `error` is left as it was.
bool Refused(std::string& error) {
  if (icalerrno == ICAL_NO_ERROR) return false;
  error = icalerror_strerror(icalerrno);
  icalerror_clear_errno();
  return true;
}

}  // namespace

bool IcsFrameOf(const ExportData& first, IcsFrame& frame, std::string& error) {
  error.clear();
  icalerror_clear_errno();
  icalcomponent* calendar = icalcomponent_new_vcalendar();
  icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar,
                             icalproperty_new_prodid(("-//Dravonelle//" + first.program + "//EN").c_str()));
  icalcomponent_add_property(calendar, icalproperty_new_calscale("GREGORIAN"));
  const std::string whole = Serialized(calendar);
  icalcomponent_free(calendar);
  const std::string ending = "END:VCALENDAR\r\n";
  if (Refused(error)) return false;
  if (whole.size() < ending.size() || whole.compare(whole.size() - ending.size(), ending.size(), ending) != 0) {
    error = "the calendar could not be written";
    return false;
  }
  frame.head = whole.substr(0, whole.size() - ending.size());
  frame.tail = ending;
  frame.stamp = std::time(nullptr);
  return true;
}

IcsEventWriter::IcsEventWriter(const ExportData& data, std::time_t stamp)
    : data_(data), stamp_(stamp) {
  // libical keeps its error per thread (Debian builds it with threads): the
  // writer starts with none whatever the thread did before.
  icalerror_clear_errno();
}

bool IcsEventWriter::Append(const ExportRow& row, std::string& out, std::string& error) {
  const icaltimetype now = icaltime_from_timet_with_zone(stamp_, 0, icaltimezone_get_utc_timezone());
  if (!nightKnown_ || row.nightDate != nightDate_) {
    night_ = NightOn(data_, row.nightDate);  // rows come in time order: a night's rows together
    nightDate_ = row.nightDate;
    nightKnown_ = true;
  }
  icalcomponent* event = Event(data_, row, night_, now);
  char* text = icalcomponent_as_ical_string_r(event);
  icalcomponent_free(event);
  const std::size_t before = out.size();
  if (text != nullptr) out.append(text);
  std::free(text);
  if (Refused(error)) {
    out.resize(before);  // nothing of a refused event
    return false;
  }
  if (out.size() == before) {
    error = "an event could not be written";
    return false;
  }
  return true;
}

bool WriteIcs(const ExportData& data, ExportRows& rows, ExportSink& sink, std::string& error) {
  IcsFrame frame;
  if (!IcsFrameOf(data, frame, error)) return false;
  sink.Write(frame.head);
  IcsEventWriter events(data, frame.stamp);
  ExportRow r;
  std::string text;
  while (rows.Next(r)) {
    text.clear();
    if (!events.Append(r, text, error)) return false;
    sink.Write(text);
  }
  sink.Write(frame.tail);
  return true;
}

}  // namespace dravo
