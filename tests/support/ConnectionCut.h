#pragma once

#include <QByteArray>

#include <chrono>

// How the fake backend breaks a connection after it has acted on a call.
enum class FakeCut {
    // The connection closes before any byte of the reply has been sent.
    beforeReply,
    // The status line and the headers go out, then half of the body, with no
    // length announced, and the connection closes: a client reading up to the
    // close takes half a reply for the whole one.
    halfBody,
};

namespace ConnectionCut {

// Breaks the server side of the connection between the loopback ports
// `serverPort` (the fake backend's) and `clientPort` (the client's) as `cut`
// says, writing the given reply's start first for FakeCut::halfBody. The
// connection's descriptor is left open on the null device, so that the HTTP
// library, which still owns it, fails its own writes quietly and closes it.
// False when no such connection was found.
bool cut(FakeCut cut, int serverPort, int clientPort, int status, const QByteArray &contentType,
         const QByteArray &body);

// Writes the given reply whole onto the server side of the same connection,
// with its length and no Connection header, as a server that keeps the
// connection open would; then waits `pause` and closes that side, leaving the
// descriptor to the HTTP library as cut() does. Whatever the client sent on
// the connection meanwhile stays unread. False when no such connection was
// found.
bool replyThenClose(int serverPort, int clientPort, int status, const QByteArray &contentType,
                    const QByteArray &body, std::chrono::milliseconds pause);

// Shuts down the server side of every connection that the loopback port
// `serverPort` still holds, so that a worker waiting on one for a request
// gives it up at once. The descriptors stay the HTTP library's to close.
void shutDownServed(int serverPort);

} // namespace ConnectionCut
