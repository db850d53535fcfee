/*
 * Passes commands from TCP clients to one device and sends its replies back. Each read from a
 * socket becomes one command, which answer() logs and gives to the device; the reply then waits on
 * a timer for the device's delay before send() writes it whole or in two parts. Clients share the
 * device and the log, and everything runs in event loop callbacks, so a client can be gone by the
 * time a timer fires.
 */
#include "TcpServer.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace sim {

TcpServer::TcpServer(std::shared_ptr<Device> device, std::shared_ptr<FrameLog> log, int port,
                     std::string channel)
    : device_(std::move(device)),
      log_(std::move(log)),
      channel_(std::move(channel)),
      server_(new QTcpServer(this)) {
    server_->listen(QHostAddress::LocalHost, static_cast<quint16>(port));
    // One signal can stand for several waiting connections, so the loop takes them until none is
    // left.
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* client = server_->nextPendingConnection())
            serve(client);
    });
}

TcpServer::~TcpServer() = default;

// The port really bound, which matters when the constructor was given 0.
int TcpServer::port() const {
    return server_->serverPort();
}

void TcpServer::serve(QTcpSocket* client) {
    // Turns off the joining of small writes, which could otherwise hold back the second part of a
    // split reply.
    client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    connect(client, &QTcpSocket::readyRead, this, [this, client] {
        const QByteArray data = client->readAll();
        std::string bytes(data.constData(), static_cast<std::size_t>(data.size()));
        // A buffer with a zero byte is read as a USB block is (a record write keeps its six bytes).
        if (bytes.find('\0') != std::string::npos)
            bytes = device_->usbCommandText(reinterpret_cast<const unsigned char*>(bytes.data()),
                                            static_cast<int>(bytes.size()));
        if (!bytes.empty())
            answer(client, bytes);
    });
}

void TcpServer::answer(QTcpSocket* client, const std::string& command) {
    const std::int64_t now = device_->clock().nowMs();
    log_->add({now, channel_, LoggedFrame::Direction::In, command, 0});
    Response r = device_->respond(command, Link::Serial);
    if (r.vanish) {
        // The abort emits disconnected, which only schedules the socket's deletion, so the pointer
        // stays valid until control is back in the event loop.
        client->abort();
        return;
    }
    if (r.silent)
        return;
    const std::string reply = r.text + std::string(1, '\0');
    // The client may disconnect and be deleted during the delay; the guarded pointer then reads
    // null and the reply is dropped unlogged.
    QPointer<QTcpSocket> target(client);
    QTimer::singleShot(r.delayMs, this, [this, target, reply] {
        if (!target)
            return;
        log_->add({device_->clock().nowMs(), channel_, LoggedFrame::Direction::Out, reply, 0});
        send(target, reply);
    });
}

void TcpServer::send(QTcpSocket* client, const std::string& bytes) {
    // An empty reply is just its zero byte and cannot be split.
    if (delivery_ == Delivery::Whole || bytes.size() < 2) {
        client->write(bytes.data(), static_cast<qint64>(bytes.size()));
        client->flush();
        return;
    }
    // The first half now, the rest (with the zero byte) a little later, in a segment of its own.
    const std::size_t half = bytes.size() / 2;
    client->write(bytes.data(), static_cast<qint64>(half));
    client->flush();
    QPointer<QTcpSocket> target(client);
    const std::string rest = bytes.substr(half);
    QTimer::singleShot(3, this, [target, rest] {
        if (!target)
            return;
        target->write(rest.data(), static_cast<qint64>(rest.size()));
        target->flush();
    });
}

}  // namespace sim
