#include "support/TestSupport.h"

#include <QDir>

namespace TestSupport {
QString shotsFolder()
{
    const QString folder = qEnvironmentVariable("VESTRANO_TEST_SHOTS");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}
} // namespace TestSupport
