// The minima as an RFC 5545 calendar, built and serialized by libical.

#include <libical/ical.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "report/export_rows.h"

namespace dravo {
namespace {

// A UID part from a star's name: letters and digits kept, every other byte
// a '-', so that the same star and minimum give the same UID every time.
std::string UidPart(const std::string& name) {
  std::string out;
  for (const char c : name) {
    out += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
  }
  return out.empty() ? std::string("star") : out;
}

icaltimetype UtcTime(const ExportTime& t) {
  return icaltime_from_string(IcsUtcText(t).c_str());
}

std::string Fixed(double value, int decimals) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Description(const ExportRow& r) {
  std::string text = "Local time " + IsoText(r.local) + ", azimuth " + r.azimuthText +
                     ", altitude " + r.altitudeText + " (JD " + r.jdText + ")";
  if (r.airmass) text += ", airmass " + Fixed(*r.airmass, 2);
  if (r.moon) {
    text += ". Moon " + Fixed(r.moon->altitude, 1) + " deg up, " +
            Fixed(r.moon->illuminatedFraction * 100, 0) + "% lit, " + Fixed(r.moon->distance, 1) +
            " deg away" + (r.moon->flagged ? " (moon)" : "");
  }
  if (r.eclipse) {
    text += ". Eclipse " + IsoText(r.eclipse->startLocal) + " to " + IsoText(r.eclipse->endLocal) +
            ", " + Fixed(r.eclipse->fraction * 100, 0) + "% observable";
  }
  return text;
}

// The night's dark span, for the events of that night.
std::string DarkText(const ExportData& data, const std::string& nightDate) {
  const ExportNight* n = NightOn(data, nightDate);
  if (n == nullptr) return "";
  if (n->darkKind == "span" && n->darkBeginLocal && n->darkEndLocal) {
    return ". Dark (Sun below the limit) " + IsoText(*n->darkBeginLocal) + " to " +
           IsoText(*n->darkEndLocal);
  }
  if (n->darkKind == "all-night") return ". Dark all night";
  if (n->darkKind == "never") return ". Never dark";
  return "";
}

}  // namespace

std::string IcsText(const ExportData& data, std::string& error) {
  error.clear();
  icalcomponent* calendar = icalcomponent_new_vcalendar();
  icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar,
                             icalproperty_new_prodid(("-//Dravonelle//" + data.program + "//EN").c_str()));
  icalcomponent_add_property(calendar, icalproperty_new_calscale("GREGORIAN"));

  const icaltimetype now = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
  for (const ExportRow& r : data.rows) {
    icalcomponent* event = icalcomponent_new_vevent();
    const std::string uid = UidPart(r.star) + "-" + r.jdText + "-" + r.type + "@dravonelle";
    icalcomponent_add_property(event, icalproperty_new_uid(uid.c_str()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(now));
    if (r.eclipse) {
      icalcomponent_add_property(event, icalproperty_new_dtstart(UtcTime(r.eclipse->start)));
      icalcomponent_add_property(event, icalproperty_new_dtend(UtcTime(r.eclipse->end)));
    } else {
      icalcomponent_add_property(event, icalproperty_new_dtstart(UtcTime(r.ut)));
    }
    const std::string summary =
        r.star + " - " + (r.type == "I" ? "primary" : "secondary") + " minimum";
    icalcomponent_add_property(event, icalproperty_new_summary(summary.c_str()));
    const std::string description = Description(r) + DarkText(data, r.nightDate) + ".";
    icalcomponent_add_property(event, icalproperty_new_description(description.c_str()));
    icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    icalcomponent_add_component(calendar, event);
  }
  if (icalerrno != ICAL_NO_ERROR) {
    error = icalerror_strerror(icalerrno);
    icalerror_clear_errno();
  }
  char* text = icalcomponent_as_ical_string_r(calendar);
  std::string out = text != nullptr ? text : "";
  std::free(text);
  icalcomponent_free(calendar);
  if (out.empty() && error.empty()) error = "the calendar could not be written";
  return error.empty() ? out : std::string();
}

}  // namespace dravo
