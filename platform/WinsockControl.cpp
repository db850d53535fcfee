/*
 * Wraps a QTcpSocket in a Winsock-style control. Connect only starts the connection; the socket's
 * signals then set failed_ and call dataArrived(), which raises DataArrival, and the handler
 * fetches the bytes with GetData. State() is worked out from the socket's state and failed_ when
 * asked.
 */
#include "WinsockControl.h"

#include <QHostAddress>
#include <QPointer>
#include <QScopeGuard>
#include <QTcpSocket>

#include "SerialControl.h"

namespace platform {

WinsockControl::WinsockControl(QObject* parent) : QObject(parent), socket_(new QTcpSocket(this)) {
    // readyRead is held back while its handler runs; channelReadyRead comes for every arrival.
    connect(socket_, &QTcpSocket::channelReadyRead, this, [this](int) { dataArrived(); });
    // Commands and replies are short and paced one by one: no waiting to fill segments.
    connect(socket_, &QTcpSocket::connected, this,
            [this] { socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    // After an error the socket falls back to unconnected, so the failure is remembered here for
    // State() to tell sckError from sckClosed.
    connect(socket_, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { failed_ = true; });
}

WinsockControl::~WinsockControl() = default;

void WinsockControl::dataArrived() {
    // A nested arrival only leaves a note; the outer call's loop raises the event again.
    if (inDataArrival_) {
        arrivedMeanwhile_ = true;
        return;
    }
    // The handler may delete this control. The pointer then becomes null, and neither the guard
    // nor the loop touches a member.
    QPointer<WinsockControl> alive(this);
    inDataArrival_ = true;
    // Runs also when the handler throws; otherwise the flag would stay set and block later events.
    const auto leave = qScopeGuard([&] {
        if (alive)
            inDataArrival_ = false;
    });
    // Repeats only if something arrived during the handler and bytes still wait, so a handler that
    // has already read them isn't called with 0.
    do {
        arrivedMeanwhile_ = false;
        if (DataArrival)
            DataArrival(static_cast<long>(socket_->bytesAvailable()));
        if (!alive)
            return;
    } while (arrivedMeanwhile_ && socket_->bytesAvailable() > 0);
}

void WinsockControl::Connect() {
    if (RemotePort < 1 || RemotePort > 65535)
        throw ControlError("Invalid port number");
    if (socket_->state() != QAbstractSocket::UnconnectedState)
        throw ControlError("Wrong protocol or connection state");
    // An earlier failure must not show as the state of the new attempt.
    failed_ = false;
    if (LocalPort > 0)
        socket_->bind(QHostAddress::Any, static_cast<quint16>(LocalPort));
    socket_->connectToHost(QString::fromStdString(RemoteHost), static_cast<quint16>(RemotePort));
}

int WinsockControl::State() const {
    switch (socket_->state()) {
        case QAbstractSocket::HostLookupState:
            return sckResolvingHost;
        case QAbstractSocket::ConnectingState:
            return sckConnecting;
        case QAbstractSocket::ConnectedState:
            return sckConnected;
        case QAbstractSocket::ClosingState:
            return sckClosing;
        default:
            return failed_ ? sckError : sckClosed;
    }
}

void WinsockControl::SendData(const std::string& bytes) {
    if (socket_->state() != QAbstractSocket::ConnectedState)
        throw ControlError("Wrong protocol or connection state");
    socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    // Sends what the system accepts now without blocking; any rest goes out as the event loop
    // runs.
    socket_->flush();
}

void WinsockControl::GetData(std::string& data) {
    const QByteArray bytes = socket_->readAll();
    data.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void WinsockControl::Close() {
    // abort() drops unsent data and leaves the socket unconnected at once, so Connect can follow
    // directly.
    socket_->abort();
    failed_ = false;
}

}  // namespace platform
