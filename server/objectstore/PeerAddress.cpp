/*
 * Folds the text forms of IPv4 and IPv6 loopback addresses into one name and returns other text
 * unchanged.
 */
#include "PeerAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace brelic::objectstore {

std::string peerOf(const std::string &address)
{
    static const std::string loopback = "loopback";
    in_addr v4{};
    if (::inet_pton(AF_INET, address.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127 ? loopback : address;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, address.c_str(), &v6) == 1
        && (IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127)))
        return loopback;
    return address;
}

} // namespace brelic::objectstore
