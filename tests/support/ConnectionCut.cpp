/*
 * Finds the server side of a loopback connection by scanning this process's open descriptors and
 * matching their local and peer ports. It then writes raw HTTP bytes straight onto that socket and
 * closes it while the HTTP library still owns it. cut() and replyThenClose() both run findSocket,
 * then sendAll, then closeOnNull. shutDownServed() only shuts down every socket on the server
 * port. The descriptor number stays in use afterwards because closeOnNull puts the null device in
 * its slot, so the library can go on using it and later close it.
 */
#include "support/ConnectionCut.h"

#include <QDir>
#include <QList>

#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns the port of an IPv4 or IPv6 address in host byte order, or -1 for any other family. No
// real port equals -1, so such sockets never match.
int portOf(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
    return -1;
}

// The descriptors of this process's connected sockets whose own port is
// `localPort` and, when given, whose peer's port is `peerPort`.
QList<int> findSockets(int localPort, std::optional<int> peerPort)
{
    QList<int> found;
    const QStringList entries =
        QDir(QStringLiteral("/proc/self/fd"))
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    // Each entry name under /proc/self/fd is a descriptor number. Non-numeric entries, non-sockets
    // and descriptors closed since the listing fail these checks and are skipped.
    for (const QString &entry : entries) {
        bool ok = false;
        const int fd = entry.toInt(&ok);
        struct stat status {};
        if (!ok || fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode))
            continue;
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localSize = sizeof local;
        socklen_t peerSize = sizeof peer;
        // Requiring getpeername to succeed keeps only connected sockets, so the listening socket,
        // which shares the local port, is never matched.
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localSize) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerSize) != 0)
            continue;
        if (portOf(local) == localPort && (!peerPort || portOf(peer) == *peerPort))
            found.append(fd);
    }
    return found;
}

int findSocket(int localPort, int peerPort)
{
    const QList<int> found = findSockets(localPort, peerPort);
    // When several sockets match, the first in directory order is used. When none does, the result
    // is -1.
    return found.isEmpty() ? -1 : found.first();
}

void sendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    // Loops because send may take only part of the buffer. MSG_NOSIGNAL turns a vanished peer into
    // an error instead of SIGPIPE. A zero or negative return abandons the rest without reporting
    // it.
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

// Only the reason phrase of the status line is chosen here. Every status other than 200 and 201
// gets the generic phrase "Status".
QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    default:
        return "Status";
    }
}

// Closes the socket behind `fd` and puts the null device in its place.
void closeOnNull(int fd)
{
    ::shutdown(fd, SHUT_RDWR);
    // The null device takes the descriptor's place (closing the socket), so
    // the library's later writes and reads on it end the connection quietly.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, fd);
        ::close(null);
    }
}

} // namespace

bool ConnectionCut::cut(FakeCut cut, int serverPort, int clientPort, int status,
                        const QByteArray &contentType, const QByteArray &body)
{
    const int fd = findSocket(serverPort, clientPort);
    if (fd < 0)
        return false;
    // With no Content-Length and "Connection: close", the close itself marks where the reply ends.
    // For a 10-byte body, left(5) sends the first 5 bytes. beforeReply sends nothing and goes
    // straight to closing.
    if (cut == FakeCut::halfBody) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) +
                          "\r\nContent-Type: " + contentType + "\r\nConnection: close\r\n\r\n";
        sendAll(fd, head + body.left(body.size() / 2));
    }
    closeOnNull(fd);
    return true;
}

bool ConnectionCut::replyThenClose(int serverPort, int clientPort, int status,
                                   const QByteArray &contentType, const QByteArray &body,
                                   std::chrono::milliseconds pause)
{
    const int fd = findSocket(serverPort, clientPort);
    if (fd < 0)
        return false;
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
    // 204 and 304 replies carry no body, so they get only the blank line that ends the headers.
    if (status != 204 && status != 304)
        reply += "Content-Type: " + contentType +
                 "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    else
        reply += "\r\n";
    sendAll(fd, reply);
    // Sleeps on the calling worker thread, so the connection stays open for `pause` after the
    // complete reply.
    std::this_thread::sleep_for(pause);
    closeOnNull(fd);
    return true;
}

void ConnectionCut::shutDownServed(int serverPort)
{
    // The sockets are shut down but not closed, so the library's workers see end of stream and
    // release the descriptors themselves.
    for (const int fd : findSockets(serverPort, std::nullopt))
        ::shutdown(fd, SHUT_RDWR);
}
