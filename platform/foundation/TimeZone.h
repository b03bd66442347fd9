#pragma once
// A time zone's offsets from UTC: the device's (the C library's, from TZ or /etc/localtime) or one of
// the system's zone database by identifier ("Asia/Shanghai", "America/New_York", "UTC"). Instants and
// wall times are whole seconds since 1970; a wall time is counted as if the wall clock were UTC.
// Zones are immutable once made and may be used from any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace fnd {

class TimeZone {
public:
    virtual ~TimeZone() = default;

    // The process's own zone. It follows TZ as the C library read it (tzset), never changing it.
    static std::shared_ptr<const TimeZone> device();
    // UTC, which needs no zone data.
    static std::shared_ptr<const TimeZone> utc();
    // The zone of that identifier in the system's database (TZDIR, else /usr/share/zoneinfo); nullptr
    // when the identifier is not a plain database name (only letters, digits, '.', '_', '+', '-' and
    // '/' between non-empty parts other than "." and "..") or names no readable, well-formed zone file.
    static std::shared_ptr<const TimeZone> named(std::string_view identifier);
    // The zone a zone database file holds (its 64-bit part and footer rule when it has them); nullptr
    // when the bytes are not a well-formed file.
    static std::shared_ptr<const TimeZone> fromZoneFile(std::string_view bytes);

    // Seconds east of UTC at the instant.
    virtual int offsetAt(int64_t instant) const = 0;

    // What a wall time that the zone's clocks skip over turns into.
    enum class Skipped {
        Rejected,  // no instant
        Forward,   // read with the offset before the change, so 02:30 in a gap of an hour is 03:30
    };
    // The instant a wall time names. A wall time shown twice (the clocks turned back) is the later of
    // the two instants.
    std::optional<int64_t> instantOf(int64_t wall, Skipped skipped) const;
};

}  // namespace fnd
