// TCP client control: the Winsock properties, methods and the data-arrival event the loader uses,
// on QTcpSocket. Connect returns at once; State follows the connection as the window thread's
// event loop runs.
#pragma once

#include <QObject>
#include <functional>
#include <string>

class QTcpSocket;

namespace platform {

class WinsockControl : public QObject {
    Q_OBJECT
  public:
    // State values.
    static constexpr int sckClosed = 0;
    static constexpr int sckOpen = 1;
    static constexpr int sckResolvingHost = 4;
    static constexpr int sckConnecting = 6;
    static constexpr int sckConnected = 7;
    static constexpr int sckClosing = 8;
    static constexpr int sckError = 9;

    explicit WinsockControl(QObject* parent = nullptr);
    ~WinsockControl() override;

    std::string RemoteHost;
    int RemotePort = 0;
    int LocalPort = 0;

    void Connect();  // throws ControlError for a port outside 1..65535 or a connection already made
    int State() const;
    void SendData(const std::string& bytes);  // throws ControlError when not connected
    void GetData(std::string& data);          // every byte that has arrived and not been read
    void Close();                             // drops the connection at once

    // The data-arrival event, with the number of bytes waiting. It is never entered again while it
    // runs; data that arrives meanwhile (a handler that lets events run) raises it once more after
    // it has returned. Data the handler leaves unread arrives with the next data.
    std::function<void(long bytesTotal)> DataArrival;

  private:
    void dataArrived();

    QTcpSocket* socket_;
    bool failed_ = false;
    bool inDataArrival_ = false;
    bool arrivedMeanwhile_ = false;
};

}  // namespace platform
