// Properties that must hold for any input to the preferences store, the
// LAN decoders and the datagrams that find a LAN host. The fuzz targets call them; the normal tests replay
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
