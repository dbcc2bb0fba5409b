#pragma once

#include <QByteArray>
#include <QIODevice>

// A request body that can be read through once and never rewound.
//
// The HTTP layer sends a request again on its own when the connection closes
// before any byte of the reply, and by then the backend may have acted on it.
// To send it again it must rewind the body; this one refuses, so the second
// send fails (QNetworkReply::ContentReSendError) instead of going out.
class OneShotBody final : public QIODevice {
public:
    explicit OneShotBody(QByteArray data, QObject *parent = nullptr);

    [[nodiscard]] qint64 length() const { return m_data.size(); }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    bool seek(qint64) override { return false; }
    qint64 bytesAvailable() const override;
    bool atEnd() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_offset = 0;
};
