#pragma once

#include <string>

namespace brelic::objectstore {

// The peer a connection counts against: its address, except that every
// loopback address is one peer, since a local process can bind 127.0.0.2,
// 127.0.0.3, ... as easily as 127.0.0.1.
std::string peerOf(const std::string &address);

} // namespace brelic::objectstore
