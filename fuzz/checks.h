// Properties that must hold for any input to the preferences store, the
// LAN decoders, the datagrams that find a LAN host and a few frames of a
// match. The fuzz targets call them; the normal tests replay
// the seed corpus and every input that once failed through them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Read the bytes as a preferences file, let the store rewrite them, read
// the result again: the same groups, keys and values. Returns an empty
// text, or what differed. All in memory, as the store works below its
// file layer.
std::string checkPrefsRoundTrip(const uint8_t* data, size_t size);
// The same through a real file at path; the saved file must also hold
// exactly the bytes the store gives in memory.
std::string checkPrefsFileRoundTrip(const uint8_t* data, size_t size, const std::string& path);
// The first 100 bytes (zero-padded) through the three decoders, on
// client and server tables of several sizes.
std::string checkLanMessage(const uint8_t* data, size_t size);
// A byte stream cut into pieces (lengths from the first bytes), taken
// one whole message per poll as the game does, by a client and a server.
std::string checkLanStream(const uint8_t* data, size_t size);
// One datagram, exactly these bytes, as a waiting host and a searching
// join window take it: an answer only to a well-formed request and never
// larger, only answers with the token counted, names bounded and
// printable, and what decodes encodes back the same.
std::string checkDiscoveryDatagram(const uint8_t* data, size_t size);
// The bytes as the player's gamecontrollerdb.txt: every line taken for
// SDL is one of the input's and safe for SDL's mapping parser (tokens
// under 20 bytes, numbers that cannot overflow, printable), at most the
// limit of lines.
std::string checkPadMappings(const uint8_t* data, size_t size);
// Values of ships, classes, cannonballs and effects and LAN messages (sent
// over loopback into the game's poll, as host or as client) from the
// bytes, a few frames of a busy Deathmatch played and drawn through the
// real frame loop, then left as a player leaves: the match neither ends by
// itself nor refuses to end. Needs Data/ in the working folder and the
// match services started (fuzz/frame_check.cpp, with the game core).
std::string checkMatchFrames(const uint8_t* data, size_t size);
