#pragma once

#include <QString>

namespace TestSupport {
// Folder named by VESTRANO_TEST_SHOTS, or empty when screenshots are off.
QString shotsFolder();
} // namespace TestSupport
