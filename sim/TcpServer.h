// A device served over TCP, as the Ethernet links reach it: a command is the bytes of one read, up to a
// zero byte when one comes (the padding after it is dropped); the reply goes back followed by one zero
// byte. Replies can be sent in one segment or split across several. Runs on the event loop of the thread
// that made it; the device's faults apply (silence, delay, vanish closes the connection).
#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "sim/Device.h"
#include "sim/FrameLog.h"

class QTcpServer;
class QTcpSocket;

namespace sim {

class TcpServer : public QObject {
    Q_OBJECT
  public:
    enum class Delivery { Whole, Split };

    // Listens on the loopback address; port 0 picks a free one.
    TcpServer(std::shared_ptr<Device> device, std::shared_ptr<FrameLog> log, int port = 0,
              std::string channel = "TCP0");
    ~TcpServer() override;

    int port() const;
    void setDelivery(Delivery delivery) { delivery_ = delivery; }
    FrameLog& log() const { return *log_; }

  private:
    void serve(QTcpSocket* client);
    void answer(QTcpSocket* client, const std::string& command);
    void send(QTcpSocket* client, const std::string& bytes);

    std::shared_ptr<Device> device_;
    std::shared_ptr<FrameLog> log_;
    std::string channel_;
    QTcpServer* server_;
    Delivery delivery_ = Delivery::Whole;
};

}  // namespace sim
