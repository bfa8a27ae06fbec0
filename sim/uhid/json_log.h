// The log a test reads: one JSON object per line, for every frame a device gets
// (decoded), every message it sends, what each virtual host holds after a frame
// that reached it, and the device's plug events. Keys keep one order, so a line
// can also be matched as text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "protocol/hid_report.h"
#include "sim/virtual_host.h"

namespace zek::sim::uhid {

// An output report as it arrives through uhid, with its leading report-ID byte 0
// (61 bytes) or without it (60 bytes, as USB hardware would see it), as a whole
// frame; nullopt for any other length or a non-zero report ID.
std::optional<THIDreport> FrameOfOutputReport(std::span<const std::uint8_t> report);

std::string JsonQuoted(std::string_view text);

// Every line starts {"ms":<ms>,"device":"<serial>","event":"<event>" …
std::string EventLine(std::int64_t ms, std::string_view device, std::string_view event);
// event "frame": size (bytes received), code, command (name), n, payload (hex),
// check ("ok" or "bad"), and for CmdHidData the slot mask. `size` is what uhid
// handed over; a report of the wrong shape is event "rejected" with its hex.
std::string FrameLine(std::int64_t ms, std::string_view device,
                      std::span<const std::uint8_t> report);
// event "message": code, message (name), n, payload (hex) of one input report's data.
std::string MessageLine(std::int64_t ms, std::string_view device, const THIDbuffer& message);
// event "host": slot, keys held, modifiers, every key pressed in order, buttons,
// x, y, wheel, consumer, report counts.
std::string HostLine(std::int64_t ms, std::string_view device, int slot,
                     const VirtualHostState& host);

// Names of command and message codes; "CmdHidData" for 0x10 … 0x1F, "unknown" otherwise.
std::string_view CommandName(std::uint8_t code);
std::string_view MessageName(std::uint8_t code);

}  // namespace zek::sim::uhid
