/*
 * Serves a byte array once, in order, through QIODevice reads. m_offset only moves forward, and
 * refusing seek and reset keeps the HTTP layer from resending the body.
 */
#include "cloud/OneShotBody.h"

#include <cstring>

OneShotBody::OneShotBody(QByteArray data, QObject *parent)
    : QIODevice(parent)
    , m_data(std::move(data))
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 OneShotBody::bytesAvailable() const
{
    return m_data.size() - m_offset + QIODevice::bytesAvailable();
}

bool OneShotBody::atEnd() const
{
    return m_offset >= m_data.size() && QIODevice::bytesAvailable() == 0;
}

qint64 OneShotBody::readData(char *data, qint64 maxSize)
{
    // Returning -1 reports the end once all the data has been read.
    if (m_offset >= m_data.size())
        return -1;
    const qint64 count = std::min(maxSize, m_data.size() - m_offset);
    std::memcpy(data, m_data.constData() + m_offset, size_t(count));
    m_offset += count;
    return count;
}
